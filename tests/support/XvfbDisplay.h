// XvfbDisplay: a private X server (Xvfb, no TCP) for as long as it lives, with a window
// manager that draws frames when asked: twm (set up by the fixture: the server's built-in
// font, new windows placed where twm likes without asking for a click; the keyboard follows
// the pointer), or openbox (the desktop's rules (EWMH), its focus given to new windows by
// them, with its focus-stealing prevention, as the usual Linux desktops have). Programs the test
// starts get display() as DISPLAY; the test's own DISPLAY is never touched, so a desktop
// session is left alone. A row that fails has a picture of the screen in its failure record
// (FailureRecord.h). Each runs as a HelperProcess: the destructor ends the window manager
// and the server with whatever they started, also when the test failed or was killed.
//
// The display number is one that nothing holds (no lock file, no socket file, no socket
// bound under its name in this network namespace, abstract or not), and the server started
// on it must be the one a client reaches there, its root the size asked; otherwise the
// fixture tries the next free number. So servers started at the same moment, or one in
// another mount or network namespace, never share a number with this one. Numbers are taken
// from FirstNumber up, far above those a desktop session starting meanwhile takes (:0, :1, ...).
//
//   XvfbDisplay x(QSize(1366, 768));
//   QVERIFY2(x.start(), x.error().constData());
//   QVERIFY(x.startWindowManager());
//   app.setEnv("DISPLAY", x.display());
//   const QRect frame = x.frameOf(x.windowNamed("Untitled_0"));
#pragma once

#include "FailureRecord.h"
#include "HelperProcess.h"
#include "TestProgress.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class XvfbDisplay {
public:
    static constexpr int FirstNumber = 500;

    explicit XvfbDisplay(const QSize& screen = QSize(1024, 768));

    // The X tools the fixture needs, missing from PATH (scripts/install-deps installs them).
    static QStringList missingTools(bool withWindowManager);

    // Starts the server on a free number; false when none came up as this fixture's own
    // within a few tries.
    bool start();
    enum class Manager { Twm, Openbox };
    // The manager's program (in PATH, or missing: a test skips what needs it).
    static QString program(Manager manager);
    // Starts the window manager; false when it did not manage the screen.
    bool startWindowManager(Manager manager = Manager::Twm);
    // A variable of the window manager's environment (LD_PRELOAD: LateFrames.h), for its
    // next start.
    void setManagerEnv(const QString& name, const QString& value) { m_manager.setEnv(name, value); }
    // Ends the window manager (the windows stay on the screen, unframed).
    void stopWindowManager() { m_manager.stop(); }
    // What a server or twm may take to come up before a start gives up on it (waitOnChild);
    // a server comes up in well under a second of processor time.
    void setStartBound(ChildBound bound) { m_bound = bound; }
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

    // Whether nothing holds display :number on this machine, as far as this process can see.
    static bool numberFree(int number);
    // The process a client of display :number reaches (the abstract socket first, then the
    // socket file, as libxcb connects); 0 when nothing answers or the answer is not a process
    // of this namespace.
    static qint64 answeringProcess(int number);

private:
    // Starts Xvfb on the number; true when it is this fixture's server that answers there.
    bool startOn(int number);

    QSize m_screen;
    QTemporaryDir m_dir;
    HelperProcess m_server;
    HelperProcess m_manager;
    QString m_display;
    QByteArray m_error;
    ChildBound m_bound{10000, 30000};
    std::optional<FailureRecord::Registration> m_record;  // the screen, when a row fails
};
