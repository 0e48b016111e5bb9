// XvfbDisplay: a private X server (Xvfb on a display number of its own choosing, no TCP) for
// as long as it lives, with a window manager that draws frames when asked (twm, set up by
// the fixture: the server's built-in font, new windows placed where twm likes without asking
// for a click). Programs the test starts get display() as DISPLAY; the test's own DISPLAY is
// never touched, so a desktop session is left alone. Each runs as a HelperProcess: the
// destructor ends the window manager and the server with whatever they started, also when
// the test failed or was killed.
//
//   XvfbDisplay x(QSize(1366, 768));
//   QVERIFY2(x.start(), x.error().constData());
//   QVERIFY(x.startWindowManager());
//   app.setEnv("DISPLAY", x.display());
//   const QRect frame = x.frameOf(x.windowNamed("Untitled_0"));
#pragma once

#include "HelperProcess.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XvfbDisplay {
public:
    explicit XvfbDisplay(const QSize& screen = QSize(1024, 768));

    // The X tools the fixture needs, missing from PATH (scripts/install-deps installs them).
    static QStringList missingTools(bool withWindowManager);

    // Starts the server; false when it did not come up within 10 s.
    bool start();
    // Starts twm; false when it did not manage the screen within 10 s.
    bool startWindowManager();
    QString display() const { return m_display; }  // ":N"
    // Why start() or startWindowManager() failed, with what the helpers wrote to stderr.
    QByteArray error() { return m_error + m_server.errors() + m_manager.errors(); }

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
    HelperProcess m_server;
    HelperProcess m_manager;
    QString m_display;
    QByteArray m_error;
};
