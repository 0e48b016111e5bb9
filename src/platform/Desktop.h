// Desktop: what the program asks of the desktop around it: open a URL or a file, show a
// file in its folder, beep, ask for attention, keep a window on top.
// A URL goes to the desktop's opener (xdg-open), which may find no browser or mail program;
// whoever must know is told through `done`, from the event loop (OpenUrl.h shows the
// address to the user then). The desktop is asked first (xdg-mime) whether a program is set
// for the URL, so that a desktop without one answers at once rather than when the opener
// gives up.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

class Desktop {
public:
    // Whether the URL was opened; never called from inside openUrl itself. An opener that
    // was counted as opened while it still ran and then fails is told once more, as false.
    using Opened = std::function<void(bool opened)>;

    virtual ~Desktop() = default;
    virtual void openUrl(const QUrl& url, Opened done = {}) = 0;
    virtual bool openFile(const QString& path) = 0;
    virtual bool revealInFolder(const QString& path) = 0;
    virtual void beep() = 0;
    virtual void flash(QWidget* window) = 0;
    virtual void setStayOnTop(QWidget* window, bool onTop) = 0;
};

class RealDesktop final : public Desktop {
public:
    // An opener still running after keptMs counts as opened for now: on a desktop without its
    // own launcher xdg-open waits for the browser or mail program it started. Should it fail
    // later, the failure is still told.
    explicit RealDesktop(int keptMs = 3000) : m_keptMs(keptMs) {}

    // Asks xdg-mime (through the CommandRunner seam) for the program set for the URL's type
    // (its scheme's handler, for web pages also "text/html"; a file's own type); for web
    // pages and files a $BROWSER or x-www-browser, which xdg-open falls back to, counts too.
    // None is a failure at once. Otherwise runs xdg-open with the URL as its one argument (no
    // shell); a missing xdg-open, one that cannot start or one that ends with a non-zero
    // status is a failure. Without xdg-mime the opener alone decides.
    void openUrl(const QUrl& url, Opened done = {}) override;
    bool openFile(const QString& path) override;
    bool revealInFolder(const QString& path) override;
    void beep() override;
    void flash(QWidget* window) override;
    void setStayOnTop(QWidget* window, bool onTop) override;

private:
    int m_keptMs;
};
