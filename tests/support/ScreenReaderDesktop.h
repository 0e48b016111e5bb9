// ScreenReaderDesktop: the desktop of a screen reader's user, for tests that read the program
// over AT-SPI: a private X server, a session bus, the accessibility bus on them and a reader
// on that bus. runProgram starts the program there with a settings file that connects to a
// TCP peer on 127.0.0.1. Stopped in the reverse order: the program first, the X server last.
// A row that fails has the reader's view of the shown windows in its failure record
// (FailureRecord.h), beside the screen's picture.
//
//   ScreenReaderDesktop desktop;
//   QVERIFY2(desktop.start(), desktop.error().constData());
//   desktop.reader().listenForStateChanges();  // before the program starts
//   QVERIFY2(desktop.runProgram("AutoConnect = true\n"), desktop.error().constData());
#pragma once

#include "AtspiBus.h"
#include "FailureRecord.h"
#include "AtspiReader.h"
#include "QuillmarProcess.h"
#include "SessionBus.h"
#include "TcpPeer.h"
#include "XvfbDisplay.h"

#include <QByteArray>
#include <QPoint>
#include <QTemporaryDir>
#include <QVariantHash>
#include <functional>
#include <memory>
#include <optional>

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
    // The desktop startForKeys sets up: under this window manager (twm when not set), or
    // none.
    void setManager(std::optional<XvfbDisplay::Manager> manager) { m_manager = manager; }
    // All of it for a keyboard user under twm (the pointer off the windows): the servers, the
    // window manager, the reader listening for `events` (and focus and state changes), and
    // the program with help in its own window and an update check that fails at once,
    // connected to its peer, which sent lines of numbers (text to save, a chart with a
    // trace); the terminal window (`terminal`) has the keyboard. `settings` are the terminal's
    // besides, `prefs` the program's. An error, or empty.
    QString startForKeys(const QStringList& events, AtspiNode& terminal, const QString& settings = {},
                         const QVariantHash& prefs = {});
    // A later copy of the program started on this desktop with `arguments` (files it hands
    // to the running one), with the desktop's startup notification `startupId` when given;
    // true once it has ended.
    bool handOver(const QStringList& arguments, const QString& startupId = {});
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
    // a failed check left open goes, so the next opens over the terminal). When one stays, the
    // desktop gives up: what looks for a window, a node or a menu item, or takes a step,
    // fails at once from then on, so the test ends (and cleans up) rather than each row
    // waiting out its time. False when it gave up.
    bool closeWindowsBut(const QString& namePrefix);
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
    // The menu item the program tells next as focused (a focus event newer than `seen`, the
    // number of focus events heard before it, which it moves on); invalid when none came
    // within the time. The reader listens for "focus:".
    AtspiNode nextMenuItemTold(int& seen, int timeoutMs = 10000);
    // Opens a menu with `keys` (Alt and a menu's letter, Menu, Shift+F10, Space on a menu
    // button) and chooses the item at `path` (a sub-menu's name, then its item) by keys only,
    // as a screen reader's user does: Down until the item told is the one wanted (its name
    // begins with the text, less a caption's dots), Right into a sub-menu, Return on the item. A menu that tells no
    // item as it opens gets a Down first. False, with a warning of what was told, when an item
    // was not reached.
    bool chooseByKeys(const QString& keys, const QStringList& path);
    // One step of reaching a place by keys or clicks, in the window `current` (which a "window" step
    // sets): "menu File/Open..." (Alt and the menu's letter, then the item, chooseByKeys),
    // "context Item" (the Menu key, then the item), "page Name" (Home, then Down in the page
    // list that has the focus), "tab Name" (tabTo), "keys ..." (typed), "click Name" (a click
    // on the item of that name of the menu that shows, else on the window's button of that
    // name), "drop Name" (a click on the button's drop-down arrow), "window Title" (the
    // window of that title shown, one node of it focused). False, with a warning, when the
    // step did not work.
    bool step(const QString& step, AtspiNode& current);
    // A real click (xdotool) on the item of that name of the menu that shows, else on the
    // window's button of that name, on its drop-down arrow with `dropDown`; false, with a
    // warning, when nothing of that name shows. The reader listens for state changes (it
    // hears a pop-up menu show).
    bool click(const AtspiNode& window, const QString& name, bool dropDown = false);
    // The pointer moved to its rest, by default off the windows (where the program starts),
    // so the keyboard focus alone routes the keys.
    void parkPointer();
    // Where the pointer rests, and goes back to after a click: off the windows, else inside
    // one that what a click opens does not cover (twm gives the keyboard to the window the
    // pointer enters, and to none when it leaves for the root).
    void setPointerRest(const QPoint& rest) { m_rest = rest; }
    // The window of that X title gets the keyboard, as after a click on its title bar; false
    // when none shows.
    bool giveKeyboardTo(const QString& title);
    // The program's shown top-level windows (not tool tips).
    QList<AtspiNode> shownWindows();
    // Tab, or `key`, until the node the window has focused has a name that contains `name`; at
    // most `stops` keys. False, with a warning of the stops, when it was not reached.
    bool tabTo(const AtspiNode& window, const QString& name, const QString& key = QStringLiteral("Tab"), int stops = 80);

    XvfbDisplay& x() { return m_x; }
    AtspiReader& reader() { return *m_reader; }
    TcpPeer& peer() { return *m_peer; }
    QuillmarProcess& program() { return *m_program; }
    QByteArray error() const { return m_error; }

private:
    // Whether the desktop gave up, with a warning that names what was not looked for.
    bool refused(const char* what) const;

    QTemporaryDir m_dir;
    XvfbDisplay m_x;
    SessionBus m_session;
    AtspiBus m_atspi;
    std::unique_ptr<AtspiReader> m_reader;
    std::unique_ptr<TcpPeer> m_peer;
    std::unique_ptr<QuillmarProcess> m_program;
    QByteArray m_error;
    QByteArray m_gaveUp;  // why the desktop could not be tidied; empty while it can be used
    QPoint m_rest{1020, 760};
    std::optional<XvfbDisplay::Manager> m_manager = XvfbDisplay::Manager::Twm;
    qsizetype m_shownAtClick = 0;  // the reader's showing changes before the last click
    std::optional<FailureRecord::Registration> m_record;  // the reader's view, when a row fails
};
