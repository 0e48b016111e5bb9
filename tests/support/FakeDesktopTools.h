// The desktop's command-line tools as scripts of a test: "xdg-open" and "xdg-mime" in a
// private folder that is the whole PATH while the object lives (so no browser or helper of
// the machine is found), $BROWSER unset. Both are restored in the destructor.
//
//   FakeDesktopTools tools;
//   tools.setHandler("browser.desktop");          // xdg-mime names it for every type
//   tools.setOpener("$SLEEP 5; exit 3");          // fails after 5 s
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class FakeDesktopTools {
public:
    FakeDesktopTools();
    ~FakeDesktopTools();
    FakeDesktopTools(const FakeDesktopTools&) = delete;
    FakeDesktopTools& operator=(const FakeDesktopTools&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // xdg-open runs this shell body after writing its arguments to openerArguments();
    // "$SLEEP" in it is the machine's sleep.
    void setOpener(const QByteArray& body);
    // xdg-mime answers every "query default" with this line (empty: no program set).
    void setHandler(const QByteArray& desktopFile);
    void removeTool(const QString& name);
    // What xdg-open got (one argument a line); nullopt when it never ran.
    std::optional<QByteArray> openerArguments() const;
    // The types xdg-mime was asked about, in order.
    QStringList askedTypes() const;
    // The folder the tools live in (for extra scripts of a test).
    QString binPath() const;

private:
    void writeTool(const QString& name, const QByteArray& body);
    QTemporaryDir m_dir;
    QByteArray m_path;
    std::optional<QByteArray> m_browser;
    QByteArray m_sleep;
};
