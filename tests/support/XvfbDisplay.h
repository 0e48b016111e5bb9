// XvfbDisplay: a private X server (Xvfb on a display number of its own choosing, no TCP) for
// as long as it lives, with a window manager that draws frames when asked (twm, set up by
// the fixture: the server's built-in font, new windows placed where twm likes without asking
// for a click). Programs the test starts get display() as DISPLAY; the test's own DISPLAY is
// never touched, so a desktop session is left alone. The destructor stops the window
// manager and the server, also when the test failed.
//
//   XvfbDisplay x(QSize(1366, 768));
//   QVERIFY(x.start());
//   QVERIFY(x.startWindowManager());
//   app.setEnv("DISPLAY", x.display());
//   const QRect frame = x.frameOf(x.windowNamed("Untitled_0"));
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XvfbDisplay {
public:
    explicit XvfbDisplay(const QSize& screen = QSize(1024, 768));
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The X tools the fixture needs, missing from PATH (scripts/install-deps installs them).
    static QStringList missingTools(bool withWindowManager);

    // Starts the server; false when it did not come up within 10 s.
    bool start();
    // Starts twm; false when it did not manage the screen within 10 s.
    bool startWindowManager();
    QString display() const { return m_display; }

    // Runs an X tool (xdotool, xwininfo) on this display; its standard output.
    QByteArray run(const QString& program, const QStringList& arguments) const;
    // The id of the visible window with exactly this name, 0 when there is none or several.
    quint32 windowNamed(const QString& name) const;
    // The window's client area in screen pixels; empty when it is gone.
    QRect clientOf(quint32 window) const;
    // The outer edge of what holds the window on the screen: the window manager's frame,
    // its border included, or the window itself where it has no frame. Empty when gone.
    QRect frameOf(quint32 window) const;

private:
    QSize m_screen;
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};
