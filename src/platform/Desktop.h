// Desktop: what the program asks of the desktop around it: open a URL or a file, show a
// file in its folder, beep, ask for attention, keep a window on top.
// A URL goes to the desktop's opener (xdg-open), which may find no browser or mail program;
// whoever must know is told through `done`, from the event loop (OpenUrl.h shows the
// address to the user then).
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

class Desktop {
public:
    // Whether the URL was opened; never called from inside openUrl itself.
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
    // An opener still running after keptMs counts as a success: on a desktop without its own
    // launcher xdg-open waits for the browser or mail program it started.
    explicit RealDesktop(int keptMs = 3000) : m_keptMs(keptMs) {}

    // Runs xdg-open with the URL as its one argument (no shell); a missing xdg-open, one that
    // cannot start or one that ends with a non-zero status is a failure.
    void openUrl(const QUrl& url, Opened done = {}) override;
    bool openFile(const QString& path) override;
    bool revealInFolder(const QString& path) override;
    void beep() override;
    void flash(QWidget* window) override;
    void setStayOnTop(QWidget* window, bool onTop) override;

private:
    int m_keptMs;
};
