// ScreenReaderDesktop: the desktop of a screen reader's user, for tests that read the program
// over AT-SPI: a private X server, a session bus, the accessibility bus on them and a reader
// on that bus. runProgram starts the program there with a settings file that connects to a
// TCP peer on 127.0.0.1. Stopped in the reverse order: the program first, the X server last.
//
//   ScreenReaderDesktop desktop;
//   QVERIFY2(desktop.start(), desktop.error().constData());
//   desktop.reader().listenForStateChanges();  // before the program starts
//   QVERIFY2(desktop.runProgram("AutoConnect = true\n"), desktop.error().constData());
#pragma once

#include "AtspiBus.h"
#include "AtspiReader.h"
#include "QuillmarProcess.h"
#include "SessionBus.h"
#include "TcpPeer.h"
#include "XvfbDisplay.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class ScreenReaderDesktop {
public:
    ScreenReaderDesktop() = default;
    ~ScreenReaderDesktop();
    ScreenReaderDesktop(const ScreenReaderDesktop&) = delete;
    ScreenReaderDesktop& operator=(const ScreenReaderDesktop&) = delete;

    // The servers and the reader; false with error() when one could not start.
    bool start();
    // The program, with a settings file of "Port = TCP:127.0.0.1:<the peer>" and `settings`;
    // true once it connected to the peer.
    bool runProgram(const QString& settings);
    // The program ended as a user's desktop ends it.
    void stopProgram();

    // The program on the accessibility bus, waited for; invalid when it never joined.
    AtspiNode application();
    // The program's shown top-level window whose name begins so; waited for.
    AtspiNode window(const QString& namePrefix, int timeoutMs = 60000);
    // The nodes of the window that are shown and report the focus (the pages not shown and
    // the closed pop-ups' lists are passed by).
    QList<AtspiNode> focused(const AtspiNode& window);
    // Escape typed until the program shows no window but those whose name begins so (a window
    // a failed check left open goes, so the next opens over the terminal).
    void closeWindowsBut(const QString& namePrefix);
    // The first node of the application's windows' trees, the newest window first, past the
    // menus, that the predicate takes; waited for.
    AtspiNode find(const AtspiNode& app, const std::function<bool(const AtspiNode&, uint role)>& take,
                   int timeoutMs = 60000);
    // The events the application sent before it answered a call are all recorded.
    bool heardAll(const AtspiNode& app);
    // Types keys with xdotool ("ctrl+i Tab Return").
    void type(const QString& keys);
    // Chooses an item of a menu of a menu bar (a node the reader found); true once `done`
    // holds.
    bool choose(const AtspiNode& menuBar, const QString& menu, const QString& item, const std::function<bool()>& done);

    XvfbDisplay& x() { return m_x; }
    AtspiReader& reader() { return *m_reader; }
    TcpPeer& peer() { return *m_peer; }
    QuillmarProcess& program() { return *m_program; }
    QByteArray error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    XvfbDisplay m_x;
    SessionBus m_session;
    AtspiBus m_atspi;
    std::unique_ptr<AtspiReader> m_reader;
    std::unique_ptr<TcpPeer> m_peer;
    std::unique_ptr<QuillmarProcess> m_program;
    QByteArray m_error;
};
