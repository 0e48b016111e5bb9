// The send path of a terminal window against a TCP peer on 127.0.0.1 and the NULL device:
// raw keys and line mode with its history, local echo with the echo colour, a large unpaced
// send and a kill in the middle, the progress record, pasting and dropping (a file under
// /sys that reports more bytes than it holds sends what it holds).
#include "PseudoFiles.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/views/ViewAppearance.h"
#include "terminal/views/TerminalViews.h"
#include "TestWidgets.h"
#include "terminal/receive/ReceivePipeline.h"
#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "dialogs/DialogTerminal.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/stat.h>

// Drives a real terminal window through key events, drops and direct sends, and checks what
// arrives at the other end. Each test starts with a new window from init and opens the line
// itself, mostly through connectTcp, because some cases need it closed first. Typed input is
// usually checked through typed, which empties the peer, runs the action and returns the bytes
// that came. Sends may outlive the call that starts them, so tests wait for the transmit thread to
// stop before they read final counts or start the next run.
class tst_TransmitWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rawKeys_data();
    void rawKeys();
    void keysAreRefusedWhileNothingCanBeSent();
    void scrollKeysScrollInsteadOfSending();
    void lineModeSendsLinesAndKeepsHistory();
    void localEchoOnTheNullDevice();
    void largeUnpacedSendAndKill();
    void aKeyGoesOutWithinItsOwnEvent();
    void keysTypedDuringASendFollowItInOrder();
    void pacedScheduleDoesNotDrift();
    void pacedEchoIsDrawnOncePerDisplayTick();
    void progressRecordBelongsToItsOwnRun();
    void pasteReadsHexInTheHexView();
    void dropsAndTextFiles();
    void sendingResumesAPausedDisplay_data();
    void sendingResumesAPausedDisplay();

private:
    bool connectTcp();
    QByteArray typed(std::function<void()> keys, qsizetype expected);
    std::unique_ptr<TcpPeer> m_peer;
    TerminalControl* m_w = nullptr;
    DialogTerminal* m_d = nullptr;
    // Becomes null if the window is destroyed during a test, so cleanup cannot delete it twice.
    QPointer<QWidget> m_window;
};

void tst_TransmitWindow::init()
{
    // Comes before the window is created. The tests compare total numbers of beeps, messages and
    // sounds, which holds only if each starts from zero.
    TestSeams::reset();
    // The preferences object is shared by the tests, so a value left by one that stopped early is
    // set back here.
    AppPrefs::current()->Pref_UseScrollKeys = false;
    AppPrefs::current()->Pref_AllowNotifications = false;
    m_w = TestTerminal::create();
    m_d = TestTerminal::dialogTerminal(m_w);
    m_window = m_w->widget();
}

void tst_TransmitWindow::cleanup()
{
    delete m_window.data();
    m_peer.reset();
    // The hook set by the progress test refers to a local list of that test and must not be called
    // once the test has returned.
    createSendProgressWindow = nullptr;
}

bool tst_TransmitWindow::connectTcp()
{
    // The peer listens first, because its port number goes into the port name.
    m_peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();  // a TCP client connects in the background
    // Both ends are waited for: the window can report an open port before the peer has accepted
    // the connection.
    return QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) && m_peer->waitForConnection();
}

QByteArray tst_TransmitWindow::typed(std::function<void()> keys, qsizetype expected)
{
    // Bytes left from an earlier step would otherwise count towards the expected number.
    m_peer->take();
    keys();
    // The result is not checked here. After a timeout the caller's comparison fails and shows the
    // bytes that did arrive. The expected number ends the wait but does not cut the result, so
    // surplus bytes already received show up too.
    m_peer->waitForBytes(expected, 3000);
    return m_peer->take();
}

void tst_TransmitWindow::rawKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QByteArray>("bytes");
    const int none = Qt::NoModifier;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << false << QByteArray("q");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << false << QByteArray("\x03");
    // The two Enter keys have separate settings. The test sets 2 for the keypad, which gives LF,
    // and 0 for Return, which gives CR LF.
    QTest::newRow("keypad Enter by its emulation") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false
                                                   << QByteArray("\n");
    QTest::newRow("Return by its emulation") << int(Qt::Key_Return) << none << false << QByteArray("\r\n");
    // Shift or Ctrl overrides the emulation: a bare CR goes out although the setting says CR LF.
    QTest::newRow("Shift+Return is CR") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << QByteArray("\r");
    QTest::newRow("Ctrl+Return is CR") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << QByteArray("\r");
    QTest::newRow("Up as escape sequence") << int(Qt::Key_Up) << none << false << QByteArray("\x1B[A");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << false << QByteArray("\x0B");
    // The number of blanks is the TABSpaces value set in the test, 3.
    QTest::newRow("Tab as blanks") << int(Qt::Key_Tab) << none << false << QByteArray("   ");
}

void tst_TransmitWindow::rawKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, shift);
    QFETCH(QByteArray, bytes);
    QVERIFY(connectTcp());
    m_w->settings<KeyboardSettings>().EnterKeyEmulation = 0;
    m_w->settings<KeyboardSettings>().NumPadEnterKeyEmulation = 2;
    m_w->settings<KeyboardSettings>().EmulateSpecialKeys = true;
    m_w->settings<KeyboardSettings>().ReplaceTAB = true;
    m_w->settings<KeyboardSettings>().TABSpaces = 3;
    TestSeams::keyboard()->shiftDown = shift;
    const QByteArray got = typed([&] { QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key(key), Qt::KeyboardModifiers(modifiers)); },
                                 bytes.size());
    QCOMPARE(got, bytes);
}

void tst_TransmitWindow::keysAreRefusedWhileNothingCanBeSent()
{
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_A);  // not connected
    // A refused key beeps once and is dropped, not kept for a later connection.
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 1);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty());

    QVERIFY(connectTcp());
    // The halt is set by hand, as the TCP peer has no CTS line.
    TestTerminal::connection(m_w).TxFlowHaltedCTS = true;  // halted, but keys are not blocked: they queue
    m_w->settings<KeyboardSettings>().BlockKeystrokesWhileFlowHalted = false;
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_B);
    m_w->settings<KeyboardSettings>().BlockKeystrokesWhileFlowHalted = true;
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_C);
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 2);
    // No further key or call follows: lifting the halt has to be enough to send the waiting "b".
    // The "c" must not follow, since it was refused and not queued.
    TestTerminal::connection(m_w).TxFlowHaltedCTS = false;
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->take(), QByteArray("b"));

    // The delay keeps the macro running while the next key is pressed; without it the macro could
    // be over and the key would be sent.
    TestTerminal::macroRunner(m_w)->start("<delay 10>", "long");
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_D);  // a running macro owns the line
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 3);
    TestTerminal::macroRunner(m_w)->abort();
}

void tst_TransmitWindow::scrollKeysScrollInsteadOfSending()
{
    AppPrefs::current()->Pref_UseScrollKeys = true;
    // The scroll bar gets its range from the laid-out view, so the window has to be on screen.
    m_w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->widget()));
    TestTerminal::views(m_w).switchViewerMode(0);
    QTextEdit* view = TestTerminal::textField(m_w);
    // Enough lines to exceed the height of the view, so that its top and bottom are different
    // positions.
    view->setPlainText(QString("line\n").repeated(500));
    QScrollBar* bar = view->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTest::keyClick(view, Qt::Key_End);  // works with the port closed too
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    // Scroll keys are handled before the check for an open port, which would have beeped.
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 0);

    QVERIFY(connectTcp());
    // With Ctrl, Home is sent as it is.
    QCOMPARE(typed([&] { QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); }, 1), QByteArray("\x01"));
    AppPrefs::current()->Pref_UseScrollKeys = false;
}

void tst_TransmitWindow::lineModeSendsLinesAndKeepsHistory()
{
    QVERIFY(connectTcp());
    m_w->settings<KeyboardSettings>().TerminalMode = 1;
    TestTerminal::appearance(m_w).SetTerminalMode(1);
    m_w->settings<KeyboardSettings>().EnterKeyEmulation = 0;
    m_w->settings<KeyboardSettings>().SaveTXHistory = true;
    // Cleared so that the check further down proves that adding to the saved history marks the
    // settings as changed.
    TestTerminal::dialogTerminal(m_w)->setChanged(false);
    QLineEdit* line = TestTerminal::inputLine(m_w);

    // Typing into the data view lands in the input field; Enter sends the line.
    QByteArray got = typed([&] {
        QTest::keyClicks(TestTerminal::wrapTextField(m_w), "abc");
        QCOMPARE(line->text(), QString("abc"));
        // Five bytes are awaited: the three letters and CR LF.
        QTest::keyClick(line, Qt::Key_Return);
    }, 5);
    QCOMPARE(got, QByteArray("abc\r\n"));
    QVERIFY(line->text().isEmpty());
    // The history holds the line without its line end.
    QCOMPARE(m_w->settings<KeyboardSettings>().TXHistory, QStringList({"abc"}));
    QVERIFY(m_w->settingsChanged());

    // Esc and Ctrl+Return go out alone and leave the line in the field.
    QTest::keyClicks(line, "xy");
    QCOMPARE(typed([&] { QTest::keyClick(line, Qt::Key_Escape); }, 1), QByteArray("\x1B"));
    QCOMPARE(typed([&] { QTest::keyClick(line, Qt::Key_Return, Qt::ControlModifier); }, 1), QByteArray("\r"));
    QCOMPARE(line->text(), QString("xy"));

    // Up recalls, Down returns to the user's own line with the cursor at its end.
    QTest::keyClick(line, Qt::Key_Up);
    // The first Up puts the unfinished "xy" aside, and Down brings it back when the index returns
    // to -1.
    QCOMPARE(line->text(), QString("abc"));
    QTest::keyClick(line, Qt::Key_Up);  // at the oldest: nothing changes
    QCOMPARE(line->text(), QString("abc"));
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), QString("xy"));
    QCOMPARE(line->cursorPosition(), 2);

    line->clear();
    for (const char* l : {"B", "C"}) {
        QTest::keyClicks(line, l);
        // Waiting for the letter and CR LF each time keeps these bytes out of the check on the
        // peer below.
        typed([&] { QTest::keyClick(line, Qt::Key_Return); }, 3);
    }
    // The history menu lists the oldest first; choosing recalls without sending.
    NewBevelButton* history = TestTerminal::historyButton(m_w);
    QVERIFY(!history->MouseDown(0, 0));  // the window fills the menu and lets it open
    QStringList items;
    for (QAction* a : history->Menu()->actions())
        items << a->text();
    // The stored list is newest first, so the menu shows it reversed.
    QCOMPARE(items, QStringList({"abc", "B", "C"}));
    emit history->MenuSelected(history->Menu()->actions().at(1));
    QCOMPARE(line->text(), QString("B"));
    // Choosing from the menu also moves the browsing position: Up goes on from "B" to the older
    // "abc", not to the newest line "C".
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), QString("abc"));
    // Neither the menu nor the arrow keys sent anything since the last line.
    QCOMPARE(m_peer->take(), QByteArray());

    // Enter on an empty field sends only the line end and adds nothing.
    line->clear();
    // The steps above left the position on a recalled line; this one starts as if nothing were
    // being browsed.
    TestTerminal::transmitQueue(m_w)->state().TXHistoryIndex = -1;
    QCOMPARE(typed([&] { QTest::keyClick(line, Qt::Key_Return); }, 2), QByteArray("\r\n"));
    QCOMPARE(m_w->settings<KeyboardSettings>().TXHistory.size(), 3);
}

void tst_TransmitWindow::localEchoOnTheNullDevice()
{
    m_w->settings<ConnectionSettings>().PortName = "NULL";
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    m_w->settings<KeyboardSettings>().LocalEcho = true;
    m_w->settings<ViewSettings>().ColorizeLocalEcho = true;
    m_w->settings<ReceiveSettings>().HandleANSIFormatting = true;
    m_w->receiveBuffer()->clear();
    const quint64 before = TestTerminal::connection(m_w).ByteCountTX;
    // The second argument decides whether the text is echoed. The bytes of "hidden" are sent and
    // counted but do not show up in the receive buffer.
    m_d->send("a", true, false, false, false);
    m_d->send("b", true, false, false, false);
    m_d->send("hidden", false, false, false, false);
    // The colour sequence comes once, before the first echoed text. The second send finds the
    // colour already on and adds only its own byte.
    QCOMPARE(m_w->receiveBuffer()->data(), QByteArray("\x1B[99mab"));
    QVERIFY(TestTerminal::receivePipeline(m_w).localEchoColoured());
    // One byte each for "a" and "b" and six for "hidden"; the colour sequence is not counted, as
    // it is only displayed.
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX - before, quint64(8));
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().BytesLeftToSend, 0);
    QVERIFY(!m_d->transmitThread()->isRunning());

    // A lone backspace keeps the colour as it is; a form feed clears and starts a new run.
    TestTerminal::receivePipeline(m_w).setLocalEchoColoured(false);
    m_w->settings<ReceiveSettings>().EnableBackspace = true;
    m_d->send("\b", true, false, false, false);
    QVERIFY(!TestTerminal::receivePipeline(m_w).localEchoColoured());
    m_w->settings<ReceiveSettings>().EnableFormFeed = true;
    TestTerminal::receivePipeline(m_w).setLocalEchoColoured(true);
    m_d->send("old\x0Cnew", true, false, false, false);
    // The form feed removes "old" together with the colour sequence before it. The sequence is
    // therefore written again, although the flag said the colour was on; otherwise "new" would
    // appear without it.
    QCOMPARE(m_w->receiveBuffer()->data(), QByteArray("\x1B[99mnew"));
}

void tst_TransmitWindow::largeUnpacedSendAndKill()
{
    QVERIFY(connectTcp());
    QByteArray data(1 << 20, Qt::Uninitialized);
    // Random bytes cover control characters and values above 127, and make a lost, repeated or
    // swapped block visible.
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    m_d->send(data, true, false, true, false);
    QVERIFY(m_peer->waitForBytes(data.size(), 20000));
    QCOMPARE(m_peer->take(), data);
    // The peer can have the last byte before the thread has finished its run, so the byte count is
    // read after the thread has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 5000);
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX, quint64(data.size()));

    // Killed in the middle: stops at once, keeps what was queued meanwhile.
    m_w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXPacketDelay = 5000;
    m_d->send(data, true, true, true, false);
    QVERIFY(m_peer->waitForBytes(1024));
    // Goes into the queue behind the running send, where the kill has to leave it.
    m_d->send("later", true, false, false, false);
    TestTerminal::transmitQueue(m_w)->kill();
    // Checked without waiting: kill must not return before the thread has stopped.
    QVERIFY(!m_d->transmitThread()->isRunning());
    // The unsent rest of the killed data is gone; only what was queued after it remains.
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().TxBuffer, QByteArray("later"));
}

void tst_TransmitWindow::aKeyGoesOutWithinItsOwnEvent()
{
    QVERIFY(connectTcp());
    const quint64 before = TestTerminal::connection(m_w).ByteCountTX;
    // The checks that follow come before any wait. Waiting first would let a queued key go out in
    // the meantime and hide the difference.
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_K);
    // Handed to the socket in the key's own event: no task, nothing queued or left.
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX - before, quint64(1));
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty());
    QVERIFY(!m_d->transmitThread()->isRunning());
    QCOMPARE(m_w->connection()->TXBytesLeftToSend(), 0);
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->take(), QByteArray("k"));
}

void tst_TransmitWindow::keysTypedDuringASendFollowItInOrder()
{
    QVERIFY(connectTcp());
    // One way of slowing a send down, with a name that is shown when a wait fails.
    struct Case {
        const char* name;
        std::function<void(TerminalControl*)> pace;
    };
    const QList<Case> cases{
        {"character delay", [](TerminalControl* w) { w->settings<TransmitSettings>().TXCharDelayEnabled = true; w->settings<TransmitSettings>().TXCharDelay = 2000; }},
        {"packet delay", [](TerminalControl* w) {
             // Splits the 20 bytes into five packets, so there are pauses in which a typed key
             // could slip in.
             w->settings<TransmitSettings>().TXPacketSize = 4;
             w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
             w->settings<TransmitSettings>().TXPacketDelay = 5000;
         }},
    };
    for (const Case& c : cases) {
        // Both delays are switched off first, as the window and its settings are kept from one
        // case to the next.
        m_w->settings<TransmitSettings>().TXCharDelayEnabled = false;
        m_w->settings<TransmitSettings>().TXPacketDelayEnabled = false;
        m_w->settings<KeyboardSettings>().EnterKeyEmulation = 0;
        c.pace(m_w);
        m_peer->take();
        const QByteArray data("0123456789abcdefghij");
        m_d->send(data, true, false, true, false);
        // Two bytes at the peer show that the send has begun, while most of it is still to come
        // when the keys are typed.
        QVERIFY2(m_peer->waitForBytes(2), c.name);
        QTest::keyClicks(TestTerminal::wrapTextField(m_w), "xyz");
        QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_Return);
        // The 20 bytes of data, three letters and CR LF.
        QVERIFY2(m_peer->waitForBytes(data.size() + 5), c.name);
        // The keys may form a run of their own after the data, so both the thread and the queue
        // have to be idle before the next case changes the delays.
        QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning() && TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty(), 3000);
        QCOMPARE(m_peer->take(), data + "xyz\r\n");
    }
}

void tst_TransmitWindow::pacedScheduleDoesNotDrift()
{
    QVERIFY(connectTcp());
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 1500;
    m_w->settings<TransmitSettings>().TXLineDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXLineDelay = 4000;
    m_w->settings<TransmitSettings>().TXLineDelayChars = "\n";
    QList<qint64> due;
    // Records the planned time of each write in microseconds, not the moment it really happened,
    // so the exact comparison below does not depend on the load of the machine.
    TestTerminal::transmitQueue(m_w)->onPacedWrite = [&](qint64 us) { due << us; };
    QByteArray data;
    // Every tenth byte is a line feed, so the line delay applies six times among the 60 bytes.
    for (int i = 0; i < 60; ++i)
        data += (i % 10 == 9) ? '\n' : char('a' + i % 26);
    m_d->send(data, true, true, true, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    QCOMPARE(m_peer->take(), data);
    // Each write is due its own delays after the one before (a TCP line takes no time),
    // however late the wake-ups came: the schedule never slips.
    QCOMPARE(due.size(), data.size());
    // The first write sets the base, since its own time cannot be known beforehand.
    qint64 expected = due.first();
    for (qsizetype i = 0; i < due.size(); ++i) {
        QCOMPARE(due[i], expected);
        // A line feed adds both delays. Byte 9 is due 13500 after the first and is a line feed, so
        // byte 10 is due at 13500 + 1500 + 4000 = 19000.
        expected += 1500 + (data[i] == '\n' ? 4000 : 0);
    }
    // The hook refers to the local list and is removed before that goes out of scope.
    TestTerminal::transmitQueue(m_w)->onPacedWrite = nullptr;
}

void tst_TransmitWindow::pacedEchoIsDrawnOncePerDisplayTick()
{
    QVERIFY(connectTcp());
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 1000;
    m_w->settings<KeyboardSettings>().LocalEcho = true;
    TestTerminal::setRefreshInterval(m_w, 100);
    QVERIFY(TestTerminal::textField(m_w));
    int changes = 0;
    QObject::connect(TestTerminal::textField(m_w)->document(), &QTextDocument::contentsChanged, m_w->widget(), [&] { ++changes; });
    // At 1000 microseconds a byte, these 200 take about 0.2 s, long enough for single drawings to
    // add up.
    const QByteArray data(200, 'e');
    m_d->send(data, true, true, true, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    // The view may lag behind the line, so the text is awaited even after the thread has stopped.
    QTRY_COMPARE_WITH_TIMEOUT(TestTerminal::views(m_w).plainWholeText(), QString(data), 3000);
    QCOMPARE(m_peer->take(), data);
    // Every byte is echoed, but the view is drawn by the display ticks, not once per byte.
    QVERIFY2(changes < data.size() / 4, qPrintable(QString::number(changes)));
}

void tst_TransmitWindow::progressRecordBelongsToItsOwnRun()
{
    QList<std::shared_ptr<SendProgress>> records;
    // Keeps each record the window creates. Returning null means that no progress window is shown,
    // while the send still has its record to fill.
    createSendProgressWindow = [&](auto*, std::shared_ptr<SendProgress> p) -> QWidget* {
        records << p;
        return nullptr;
    };
    QVERIFY(connectTcp());
    m_w->settings<TransmitSettings>().TXPacketSize = 100;
    // A record is made only for data longer than one packet, and 100 bytes are exactly one.
    m_d->send(QByteArray(100, 'a'), true, false, false, false);  // exactly one packet: none
    QVERIFY(m_peer->waitForBytes(100));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    QVERIFY(records.isEmpty());

    QTemporaryDir dir;
    QFile f(dir.filePath("notes.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // With packets of 100 bytes this takes three, enough for a record.
    f.write(QByteArray(250, 'n'));
    f.close();
    m_w->settings<TransmitSettings>().SendTextSoundEnable = true;
    m_w->sendTextFile(f.fileName());
    // The peer is not emptied in this test, so the counts add up: 100 + 250 here, and 5 more for
    // the short run below.
    QVERIFY(m_peer->waitForBytes(350));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    QCOMPARE(records.size(), 1);
    QVERIFY(records[0]->Done);
    // The value runs up to 1000, while the text gives percent.
    QCOMPARE(records[0]->ProgVal, 1000);
    QCOMPARE(records[0]->ProgText, QString("Sending...  100%"));
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);

    // A later short run has no window of its own and leaves the old record alone.
    records[0]->Done = false;
    m_d->send("short", true, false, false, false);
    QVERIFY(m_peer->waitForBytes(355));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    QVERIFY(!records[0]->Done);
    QCOMPARE(records.size(), 1);

    AppPrefs::current()->Pref_AllowNotifications = true;
    m_w->sendTextFile(f.fileName());
    // Only this send can have produced a note, as notifications were off for the earlier ones.
    QTRY_COMPARE_WITH_TIMEOUT(TestSeams::notifier()->notes.size(), 1, 3000);
    QVERIFY(TestSeams::notifier()->notes[0].second.contains("notes.txt"));
    AppPrefs::current()->Pref_AllowNotifications = false;
}

void tst_TransmitWindow::pasteReadsHexInTheHexView()
{
    QGuiApplication::clipboard()->setText("41 42 43");
    // Pasting follows the same rule as typing: with the port closed it beeps and sends nothing.
    TestTerminal::keyboard(m_w).pasteClipboard();  // not connected: refused
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 1);
    QVERIFY(connectTcp());
    m_w->settings<ViewSettings>().ViewerMode = 1;
    QCOMPARE(typed([&] { TestTerminal::keyboard(m_w).pasteClipboard(); }, 3), QByteArray("ABC"));
    // Three digits do not make whole bytes, so even the hex view sends them as text.
    QGuiApplication::clipboard()->setText("414");
    QCOMPARE(typed([&] { TestTerminal::keyboard(m_w).pasteClipboard(); }, 3), QByteArray("414"));
    QGuiApplication::clipboard()->setText("41 42 43");
    // The same clipboard text goes out as its eight characters once the hex view is off, so the
    // view mode decides and not the content alone.
    m_w->settings<ViewSettings>().ViewerMode = 0;
    QCOMPARE(typed([&] { TestTerminal::keyboard(m_w).pasteClipboard(); }, 8), QByteArray("41 42 43"));
}

void tst_TransmitWindow::dropsAndTextFiles()
{
    QVERIFY(connectTcp());
    QTemporaryDir dir;
    QFile f(dir.filePath("drop.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The last two bytes are not valid UTF-8. They would come out changed if the file passed
    // through a text conversion on its way.
    f.write("line\r\n\xE9\xFF");
    f.close();

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(f.fileName())});
    // A value other than 0, so that the check after the drop shows that dropping a file sets the
    // mode back.
    m_w->settings<TransmitSettings>().FileXferMode = 3;
    QWidget* view = TestTerminal::textField(m_w)->viewport();
    QCOMPARE(typed([&] { TestWidgets::drop(view, &one); }, 8), QByteArray("line\r\n\xE9\xFF"));
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, 0);
    QCOMPARE(TestTerminal::fileTransfer(m_w)->state().files, QStringList({f.fileName()}));

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(f.fileName()), QUrl::fromLocalFile(f.fileName())});
    TestWidgets::drop(view, &two);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().last().text, QString("Only single file drops are allowed."));

    QMimeData text;
    text.setText("dropped");
    QCOMPARE(typed([&] { TestWidgets::drop(view, &text); }, 7), QByteArray("dropped"));

    // A file that reports more bytes than it holds (under /sys) sends what it holds.
    if (const QString sys = PseudoFiles::shortSysfsFile(); !sys.isEmpty()) {
        QFile held(sys);
        QVERIFY(held.open(QIODevice::ReadOnly));
        const QByteArray bytes = held.readAll();
        QMimeData pseudo;
        pseudo.setUrls({QUrl::fromLocalFile(sys)});
        // The file's reported size plays no part here: the content read just before is the
        // measure, and the unchanged message count shows that the shortfall is not reported as an
        // error.
        QCOMPARE(typed([&] { TestWidgets::drop(view, &pseudo); }, bytes.size()), bytes);
        QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    }

    // A file that is gone, and a FIFO that would never end, are reported and send nothing.
    const QString fifo = dir.filePath("fifo");
    // Opening a FIFO for reading normally blocks until someone writes to it, so its type has to be
    // found out before it is opened.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_w->sendTextFile(dir.filePath("gone.txt"));
    QCOMPARE(TestSeams::prompter()->messages().last().explanation, QString("The selected file could not be opened."));
    m_w->sendTextFile(fifo);
    QCOMPARE(TestSeams::prompter()->messages().last().explanation,
             QString("The selected file was not opened: it is a FIFO (named pipe), not a regular file."));
    QCOMPARE(TestSeams::prompter()->messages().size(), 3);
    // The missing file fails as before, but the message count must stay at 3.
    m_w->setScripted(true);  // an automation command never waits for a person
    m_w->sendTextFile(dir.filePath("gone.txt"));
    m_w->setScripted(false);
    QCOMPARE(TestSeams::prompter()->messages().size(), 3);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty());
}

void tst_TransmitWindow::sendingResumesAPausedDisplay_data()
{
    QTest::addColumn<bool>("unpauseOnSend");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
}

// View > Pause Display, then a key typed into the view: it goes out, and the display runs
// again only where the settings ask for it.
void tst_TransmitWindow::sendingResumesAPausedDisplay()
{
    QFETCH(bool, unpauseOnSend);
    QVERIFY(connectTcp());
    m_w->settings<KeyboardSettings>().UnpauseOnSend = unpauseOnSend;
    TestTerminal::updateMenuBar(m_w);
    TestTerminal::menuItem(m_w, "ViewScroll")->trigger();
    // Makes sure the menu item really paused the display; otherwise the last check could pass
    // without anything having been resumed.
    QVERIFY(TestTerminal::views(m_w).pauseDisplay());
    QCOMPARE(typed([&] { QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_K); }, 1), QByteArray("k"));
    // The key goes out in both rows; the setting decides only whether the pause ends.
    QCOMPARE(TestTerminal::views(m_w).pauseDisplay(), !unpauseOnSend);
}

QUILLMAR_TEST_MAIN(tst_TransmitWindow)
#include "tst_TransmitWindow.moc"
