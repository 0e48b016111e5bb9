// The terminal window's menu enabling and the quick menu, against a real TCP peer where a
// connection matters: captions that commands read back, the buffer level, the line items
// by the connection's transport, the shortcuts two items share, and the quick menu's entries and choices.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/receive/ReceivePipeline.h"

#include "TcpPeer.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

// The menu bar tests put the window into a state through its settings, capture file, view or
// connection, call updateMenuBar, and then read the captions, keys and enabled flags of the items
// back. The quick menu tests leave an answer with the prompter first, call showQuickMenu, and read
// the entries it offered from lastMenu. Every test shares the window made in init and, where a
// port must really open, the peer kept in m_peer. Cleanup disconnects before the peer goes, and
// fails the test if a prompt came up that nobody had scripted an answer for.
class tst_MenuEnabling : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bufferLevel_data();
    void bufferLevel();
    void captureCaptionsAndSharedShortcut();
    void tcpHidesLineItemsAndTakesTheSharedKey();
    void sendAgainNeedsEveryFile();
    void viewMenuMarksFollowTheWindow();
    void macroPlaceholderIsDisabled();
    void quickMenuClosedPort();
    void quickMenuChoices();

private:
    bool connectTcp();
    TerminalControl* m_w = nullptr;
    // Turns null by itself when the window is deleted, so cleanup can tell whether m_w may still
    // be used.
    QPointer<QWidget> m_window;
    // Held by the fixture because the peer has to outlive connectTcp and stay there until the
    // window has disconnected.
    std::unique_ptr<TcpPeer> m_peer;
};

// Qt Test calls this before each test function and each data row, so the three bufferLevel rows
// start with a window of their own.
void tst_MenuEnabling::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
}

void tst_MenuEnabling::cleanup()
{
    if (m_window) {
        // The port is closed while both the window and the peer still exist; the peer is released
        // only after the window is gone.
        m_w->disconnectPort();
        delete m_window.data();
    }
    m_peer.reset();
    // Checked last, so that an unscripted prompt raised while disconnecting or closing the window
    // also counts against the test that just ran.
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

// Opens the window's port to a peer on this machine and returns true only if it opened. Callers
// wrap it in QVERIFY, since checks made after a failed connect would describe a closed port.
bool tst_MenuEnabling::connectTcp()
{
    m_peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();
    // The end of the pending state does not say that the port opened, so portOpen is asked as
    // well, and only once the wait has succeeded.
    return QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000) && m_w->portOpen();
}

// The percentage is cut off, not rounded: 49 bytes are 0.49% and show 0, 9999 bytes are 99.99% and
// show 99, and only a buffer filled to its last byte shows 100.
void tst_MenuEnabling::bufferLevel_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("caption");
    QTest::newRow("49 of 10000") << 49 << "Rcv Buffer: 0% full";
    QTest::newRow("9999 truncated") << 9999 << "Rcv Buffer: 99% full";
    QTest::newRow("full") << 10000 << "Rcv Buffer: 100% full";
}

void tst_MenuEnabling::bufferLevel()
{
    QFETCH(int, held);
    // A capacity of 10000 makes one percent exactly 100 bytes, which the expected captions rely
    // on.
    TestTerminal::receivePipeline(m_w).setBuffer(std::make_unique<CircularStringBuffer>(10000));
    m_w->receiveBuffer()->append(QByteArray(held, 'x'));
    TestTerminal::updateMenuBar(m_w);
    QTEST(TestTerminal::menuItem(m_w, "ViewRXBuffer")->text(), "caption");
    // The item only displays the level; it stays disabled whatever the buffer holds.
    QVERIFY(!TestTerminal::menuItem(m_w, "ViewRXBuffer")->isEnabled());
    // Without a buffer the update has to fall back to 0%. The rows that showed 99% and 100% prove
    // that the caption is worked out anew and not left over.
    TestTerminal::receivePipeline(m_w).setBuffer(nullptr);
    TestTerminal::updateMenuBar(m_w);
    QCOMPARE(TestTerminal::menuItem(m_w, "ViewRXBuffer")->text(), QStringLiteral("Rcv Buffer: 0% full"));
}

// Goes through the capture states in turn. No stream means no capture, a stream with
// CaptureEnabled set means running, and a stream without it means paused. Ctrl+R belongs to Stop
// except while paused, when it belongs to the Start item under its Resume caption.
void tst_MenuEnabling::captureCaptionsAndSharedShortcut()
{
    TerminalControl* w = m_w;
    const QKeySequence ctrlR(QStringLiteral("Ctrl+R"));
    TestTerminal::updateMenuBar(w);
    QCOMPARE(TestTerminal::menuItem(w, "CapturetoTextfileStart")->text(), QStringLiteral("Start..."));
    QVERIFY(TestTerminal::menuItem(w, "CapturetoTextfileStart")->isEnabled() && TestTerminal::menuItem(w, "CapturetoTextFileAppend")->isEnabled());
    QVERIFY(!TestTerminal::menuItem(w, "CapturetoTextfileStop")->isEnabled());

    // The folder is deleted when the function returns; by then the capture stream inside it has
    // been released further down.
    QTemporaryDir dir;
    TestTerminal::capture(w).file().CaptureStream = std::make_unique<QFile>(dir.filePath("c.txt"));
    QVERIFY(TestTerminal::capture(w).file().CaptureStream->open(QIODevice::WriteOnly));
    TestTerminal::capture(w).file().CaptureEnabled = true;  // running: Stop holds Ctrl+R, Start is off
    TestTerminal::updateMenuBar(w);
    // The caption follows the existence of the stream, not whether the item can be chosen: it
    // already says Resume while the capture runs and the item is disabled.
    QCOMPARE(TestTerminal::menuItem(w, "CapturetoTextfileStart")->text(), QStringLiteral("Resume"));
    QVERIFY(!TestTerminal::menuItem(w, "CapturetoTextfileStart")->isEnabled());
    QVERIFY(TestTerminal::menuItem(w, "CapturetoTextfilePause")->isEnabled() && TestTerminal::menuItem(w, "CapturetoTextfileStop")->isEnabled());
    QCOMPARE(TestTerminal::menuItem(w, "CapturetoTextfileStop")->shortcut(), ctrlR);

    TestTerminal::capture(w).file().CaptureEnabled = false;  // paused: both offered, Resume alone keeps Ctrl+R
    TestTerminal::updateMenuBar(w);
    QVERIFY(TestTerminal::menuItem(w, "CapturetoTextfileStart")->isEnabled() && TestTerminal::menuItem(w, "CapturetoTextfileStop")->isEnabled());
    QVERIFY(!TestTerminal::menuItem(w, "CapturetoTextfilePause")->isEnabled());
    QCOMPARE(TestTerminal::menuItem(w, "CapturetoTextfileStart")->shortcut(), ctrlR);
    // Qt treats a key held by two enabled actions as ambiguous and triggers neither, so while both
    // items are offered one of them must give it up.
    QVERIFY(TestTerminal::menuItem(w, "CapturetoTextfileStop")->shortcut().isEmpty());
    // CaptureEnabled is already false, so dropping the stream brings back the state without a
    // capture, and Stop gets its key again.
    TestTerminal::capture(w).file().CaptureStream.reset();
    TestTerminal::updateMenuBar(w);
    QCOMPARE(TestTerminal::menuItem(w, "CapturetoTextfileStop")->shortcut(), ctrlR);
}

// Follows the items through four states of one window: closed, open over TCP, open with a serial
// transport, and serial with CTS flow control. Ctrl+Alt+Shift+R must sit on exactly one of Receive
// Again and Toggle RTS in each of the open states.
void tst_MenuEnabling::tcpHidesLineItemsAndTakesTheSharedKey()
{
    TerminalControl* w = m_w;
    QTemporaryDir dir;
    // With a target folder set, the closed port is what keeps Receive Again disabled; the same
    // item becomes enabled after connecting, with the target unchanged.
    w->setReceiveTarget(dir.path());
    TestTerminal::updateMenuBar(w);
    // The ampersand marks the menu's access key and is part of text(), so the expected captions
    // have to include it.
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionConnect")->text(), QStringLiteral("&Connect"));
    QVERIFY(!TestTerminal::menuItem(w, "ConnectionFlushSerialPort")->isEnabled() && !TestTerminal::menuItem(w, "ConnectionReceiveAgain")->isEnabled());
    QVERIFY(TestTerminal::menuItem(w, "ConnectionSendString")->isEnabled() && TestTerminal::menuItem(w, "ConnectionOptions")->isEnabled());

    QVERIFY(connectTcp());
    TestTerminal::updateMenuBar(w);
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionConnect")->text(), QStringLiteral("&Disconnect"));
    // These items are hidden over TCP, not just disabled, and the separator of their group goes
    // with them.
    for (QAction* item : {TestTerminal::menuItem(w, "ConnectionSendBreak"), TestTerminal::menuItem(w, "ConnectionResetPort"), TestTerminal::menuItem(w, "ConnectionToggleRTS"),
                          TestTerminal::menuItem(w, "ConnectionToggleDTR"), TestTerminal::menuItem(w, "ConnectionToggleBreak"), TestTerminal::menuItem(w, "sepToggleLineStates")})
        QVERIFY(!item->isVisible());
    // The item keeps its object name for each transport; only its caption tells the user which
    // kind of connection is flushed.
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionFlushSerialPort")->text(), QStringLiteral("&Flush TCP Connection"));
    QVERIFY(TestTerminal::menuItem(w, "ConnectionFlushSerialPort")->isEnabled());
    QVERIFY(TestTerminal::menuItem(w, "ConnectionReceiveAgain")->isEnabled());
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionReceiveAgain")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    QVERIFY(TestTerminal::menuItem(w, "ConnectionToggleRTS")->shortcut().isEmpty());

    // A serial port with the port open: Toggle RTS takes the key over from Receive Again.
    w->connection()->useSerialPort();
    // Only the transport was exchanged, without a new connect. The update therefore sees an open
    // serial port although no serial device is needed for the test.
    TestTerminal::updateMenuBar(w);
    QVERIFY(TestTerminal::menuItem(w, "ConnectionToggleRTS")->isVisible() && TestTerminal::menuItem(w, "ConnectionToggleRTS")->isEnabled());
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionToggleRTS")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    QVERIFY(TestTerminal::menuItem(w, "ConnectionReceiveAgain")->shortcut().isEmpty());
    w->settings<ConnectionSettings>().FlowControlCTS = true;  // RTS not offered: the key goes back
    TestTerminal::updateMenuBar(w);
    // The transport is still serial and the port still open here, so the key moves back on the
    // enabled state of Toggle RTS alone.
    QVERIFY(!TestTerminal::menuItem(w, "ConnectionToggleRTS")->isEnabled());
    QCOMPARE(TestTerminal::menuItem(w, "ConnectionReceiveAgain")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")));
    // Undoes useSerialPort with the TCP name still in the settings, before cleanup disconnects the
    // port.
    w->connection()->usePortName(w->settings<ConnectionSettings>().PortName);
}

// The files are created empty and the port is opened, so the first check passes and the removed
// file is the only thing that can disable the item afterwards.
void tst_MenuEnabling::sendAgainNeedsEveryFile()
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a", "b", "c"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        files << f.fileName();
    }
    m_w->setSentFiles(files);
    QVERIFY(connectTcp());
    TestTerminal::updateMenuBar(m_w);
    QVERIFY(TestTerminal::menuItem(m_w, "ConnectionSendAgain")->isEnabled());
    // The middle file is removed, as a check of only the first or the last one would miss it. The
    // window's list is unchanged, so the update has to look at the disk again.
    QFile::remove(files.at(1));
    TestTerminal::updateMenuBar(m_w);
    QVERIFY(!TestTerminal::menuItem(m_w, "ConnectionSendAgain")->isEnabled());
}

void tst_MenuEnabling::viewMenuMarksFollowTheWindow()
{
    TerminalControl* w = m_w;
    const QList<QAction*> views{TestTerminal::menuItem(w, "ViewPlainText"), TestTerminal::menuItem(w, "ViewHex"), TestTerminal::menuItem(w, "ViewChart")};
    // The view chosen from the menu carries the mark; the raster view has no item.
    for (QAction* chosen : {TestTerminal::menuItem(w, "ViewHex"), TestTerminal::menuItem(w, "ViewChart"), TestTerminal::menuItem(w, "ViewPlainText")}) {
        // QAction::trigger does nothing on a disabled action, so the items are brought up to date
        // before one is chosen.
        TestTerminal::updateMenuBar(w);
        chosen->trigger();
        TestTerminal::updateMenuBar(w);
        // Exactly one of the three may be marked, so the two not chosen are checked as well; on
        // failure the message names the item at fault.
        for (QAction* item : views)
            QVERIFY2(item->isChecked() == (item == chosen), qPrintable(item->objectName()));
    }
    // Mode 3 is the raster view, so none of the three items may keep the mark of the view shown
    // before.
    TestTerminal::views(w).switchViewerMode(3);
    TestTerminal::updateMenuBar(w);
    for (QAction* item : views)
        QVERIFY(!item->isChecked());
    TestTerminal::views(w).switchViewerMode(0);

    // The switches are marked while they are on; choosing one twice turns it on and off.
    const QList<std::pair<QAction*, std::function<bool()>>> switches{
        {TestTerminal::menuItem(w, "ViewWrapText"), [w] { return w->settings<ViewSettings>().WrapPlainText; }},
        {TestTerminal::menuItem(w, "ViewScroll"), [w] { return TestTerminal::views(w).pauseDisplay(); }},
        {TestTerminal::menuItem(w, "ViewTimeStamps"), [w] { return w->settings<ReceiveSettings>().RXDataTimeStamp; }},
    };
    for (const auto& [item, state] : switches) {
        TestTerminal::updateMenuBar(w);
        QVERIFY(item->isCheckable());
        // The mark has to agree with the state before anything is chosen, whatever value the
        // window starts with.
        QCOMPARE(item->isChecked(), state());
        // Two rounds show both directions and leave the switch as it was found: a switch that
        // starts off goes on, then off again.
        for (int i = 0; i < 2; ++i) {
            const bool before = state();
            item->trigger();
            // Triggering a checkable action flips its mark by itself; the update afterwards sets
            // it from the window and must arrive at the same value.
            TestTerminal::updateMenuBar(w);
            QCOMPARE(state(), !before);
            QCOMPARE(item->isChecked(), !before);
        }
    }
}

// With no macros defined the menu has three entries, and the placeholder is the last, at index 2.
void tst_MenuEnabling::macroPlaceholderIsDisabled()
{
    TestTerminal::updateMenuBar(m_w);
    const QList<QAction*> items = TestTerminal::menuItem(m_w, "MacrosMenu")->menu()->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(2)->text(), QStringLiteral("No Macros defined"));
    QVERIFY(!items.at(2)->isEnabled());
    // It stays so through the next update's automatic enabling.
    TestTerminal::updateMenuBar(m_w);
    // The entries are fetched again instead of using the list from above, which would hold stale
    // pointers if an update built the menu anew.
    QVERIFY(!TestTerminal::menuItem(m_w, "MacrosMenu")->menu()->actions().at(2)->isEnabled());
}

void tst_MenuEnabling::quickMenuClosedPort()
{
    TerminalControl* w = m_w;
    // The name is only stored and never connected, so nothing needs to listen on that port.
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:7");
    TestTerminal::dialogTerminal(w)->customPortName() = QStringLiteral("/dev/ttyCustom");
    // A serial transport under a TCP name makes one menu show both the marked TCP entry and the
    // baud rates.
    w->connection()->useSerialPort();
    TestTerminal::connection(w).BaudRates = {9600, 115200};
    w->settings<ConnectionSettings>().BaudRate = 115200;
    TestSeams::prompter()->answerMenu(QString());
    // An empty answer dismisses the menu and the call returns true; quickMenuChoices shows that it
    // returns false once an entry was taken.
    QVERIFY(TestTerminal::commands(w).showQuickMenu(QPoint(10, 10)));  // dismissed
    // The menu comes back as a flat list: entries of a submenu are indented by two spaces, a dash
    // is a separator and [x] marks the current choice.
    const QStringList menu = TestSeams::prompter()->lastMenu();
    const qsizetype port = menu.indexOf(QStringLiteral("Port"));
    QVERIFY(port > 0);
    QCOMPARE(menu.first(), QStringLiteral("Connect"));
    QVERIFY(!menu.contains(QStringLiteral("Capture")));
    // The serial ports listed before the custom name differ between machines, so only the part
    // from that name on is compared. Were the name missing, the comparison would fail.
    const QStringList tail = menu.mid(menu.indexOf(QStringLiteral("  /dev/ttyCustom")));
    QCOMPARE(tail, QStringList({"  /dev/ttyCustom", "  Custom...", "  -", "  [x] TCP:127.0.0.1:7", "  TCP Connection...",
                                "  -", "  NULL Device", "  -", "  Re-scan Serial Ports", "-", "Baudrates", "  9600",
                                "  [x] 115200"}));
}

// Each choice is scripted as submenu and entry with a slash between them. The steps build on each
// other: a rate, the TCP name, the NULL device, a cancelled TCP dialog, and then a real connect
// and disconnect.
void tst_MenuEnabling::quickMenuChoices()
{
    TerminalControl* w = m_w;
    ScriptedPrompter* p = TestSeams::prompter();
    w->connection()->useSerialPort();
    TestTerminal::connection(w).BaudRates = {9600, 115200};
    // The changed flag is cleared first, so that finding it set below can only come from the
    // choice of the rate.
    TestTerminal::dialogTerminal(w)->setChanged(false);

    p->answerMenu(QStringLiteral("Baudrates/115200"));
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    QCOMPARE(w->settings<ConnectionSettings>().BaudRate, 115200);
    QVERIFY(w->settingsChanged());

    // What the next menu and the status bar show of the connection chosen.
    const auto nextMenuOffersRates = [&] {
        // The menu is dismissed, so looking at its entries changes nothing about the connection.
        p->answerMenu(QString());
        TestTerminal::commands(w).showQuickMenu(QPoint());
        return p->lastMenu().contains(QStringLiteral("Baudrates"));
    };
    const auto portText = [&] {
        // The label is refreshed before it is read, as the settings may have been changed directly
        // since it was last drawn.
        TestTerminal::indicators(w).showStatus();
        return TestTerminal::statusLabel(w, 0)->text();
    };

    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:7");
    p->answerMenu(QStringLiteral("Port/TCP:127.0.0.1:7"));  // the TCP name's own entry
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    QCOMPARE(w->settings<ConnectionSettings>().PortName, QStringLiteral("TCP:127.0.0.1:7"));
    // The name alone does not change the transport: it is still a device after a TCP name was
    // chosen.
    QVERIFY(w->connection()->transport().isDevice());
    // Serial until the next connect: rates offered, the rate and framing shown.
    QVERIFY(nextMenuOffersRates());
    const QString serialText = portText();  // a serial port's text, whether or not ports are listed
    QVERIFY2(serialText == QLatin1String("No Serial Ports found") || serialText == QLatin1String("TCP:127.0.0.1:7 / 115200 8-N-1"),
             qPrintable(serialText));

    p->answerMenu(QStringLiteral("Port/NULL Device"));
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    QCOMPARE(w->settings<ConnectionSettings>().PortName, QStringLiteral("NULL"));
    QVERIFY(!w->connection()->transport().sends());
    QVERIFY(!nextMenuOffersRates());
    QCOMPARE(portText(), QStringLiteral("NULL"));

    // A cancelled TCP dialog leaves the name and sets the type to TCP, unchanged window.
    TestTerminal::dialogTerminal(w)->setChanged(false);
    p->answerMenu(QStringLiteral("Port/TCP Connection..."));
    // Both answers are given beforehand because the menu and the dialog it opens run inside the
    // one showQuickMenu call.
    p->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    QCOMPARE(w->settings<ConnectionSettings>().PortName, QStringLiteral("NULL"));
    // The two properties together tell TCP apart from a serial port, which is a device.
    QVERIFY(w->connection()->transport().queuesWrites() && !w->connection()->transport().isDevice());
    QVERIFY(!w->settingsChanged());
    QVERIFY(!nextMenuOffersRates());
    QCOMPARE(portText(), QStringLiteral("NULL"));
    QCOMPARE(TestTerminal::statusLabel(w, 0)->toolTip(), QStringLiteral("TCP Connection"));

    // The next menu of a TCP window has no Baudrates; connect from it to a real peer.
    m_peer = TcpPeer::listen();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    p->answerMenu(QStringLiteral("Connect"));
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    // lastMenu is still the menu in which Connect was chosen, built while the port was closed.
    QVERIFY(!p->lastMenu().contains(QStringLiteral("Baudrates")));
    // Choosing Connect only starts the connection, so the test waits for it to settle before
    // asking whether the port is open.
    QVERIFY(QTest::qWaitFor([&] { return !w->connectPending(); }, 10000));
    QVERIFY(w->portOpen());
    QVERIFY(m_peer->waitForConnection());
    p->answerMenu(QStringLiteral("Disconnect"));
    QVERIFY(!TestTerminal::commands(w).showQuickMenu(QPoint()));
    // This menu was built before Disconnect was carried out, so it shows the entries of an open
    // port.
    QVERIFY(!p->lastMenu().contains(QStringLiteral("Port")));  // no Port submenu while open
    QVERIFY(!w->portOpen());
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it for its slots to be found.
QUILLMAR_TEST_MAIN(tst_MenuEnabling)
#include "tst_MenuEnabling.moc"
