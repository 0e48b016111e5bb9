// The send-string window and the send-progress window over a real serial line (a socat pty
// pair with a time-stamping peer): hex and plain text as the peer receives them, the
// progress window of a long send, closed soon after its last byte, Cancel stopping it, a
// macro written in the manager run on the line, and Send pressed 0, 50 or 250 ms after the
// connection opened (by a menu item, or by the quick menu in its own loop) taken every time.
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/MacroRunner.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/WinMacros.h"
#include "dialogs/WinSendProgress.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/winSendString.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

class tst_SendOverPty : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sendStringReachesThePeer_data();
    void sendStringReachesThePeer();
    void sendRightAfterConnecting_data();
    void sendRightAfterConnecting();
    void tabMovesOnAndCtrlTabTypesATab();
    void progressWindowFollowsALongSend();
    void cancelStopsTheSend();
    void macroFromTheManagerRuns();

private:
    bool connectAt(int baud);
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<PtyStampPeer> m_peer;
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    DialogTerminal* dialogs() const { return DialogTerminal::of(m_window); }
};

void tst_SendOverPty::init()
{
    TestSeams::reset();
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_window->setWindowTitle(QStringLiteral("Bench"));
}

void tst_SendOverPty::cleanup()
{
    TestTerminal::discard(m_w, m_window.data());
    m_peer.reset();
    m_pair.reset();
}

bool tst_SendOverPty::connectAt(int baud)
{
    m_peer = std::make_unique<PtyStampPeer>(m_pair->pathB(), PtyStampPeer::Silent, 0);
    if (!m_peer->waitReady())
        return false;
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = baud;
    m_w->connectPort();
    return m_w->portOpen();
}

void tst_SendOverPty::sendStringReachesThePeer_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enterKey");       // EnterKeyEmulation
    QTest::addColumn<QByteArray>("termination");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("hex with an odd digit and CR") << true << "41424" << 0 << QByteArray("\r") << QByteArray("AB\x04\r");
    QTest::newRow("two lines with CR LF") << false << "one\ntwo" << 0 << QByteArray() << QByteArray("one\r\ntwo");
    QTest::newRow("two lines with LF") << false << "one\ntwo" << 2 << QByteArray() << QByteArray("one\ntwo");
    QTest::newRow("empty field sends the termination") << false << "" << 0 << QByteArray("\r\n") << QByteArray("\r\n");
    // Shift+Return presses Send with Shift held while the Enter sequence is chosen: CR.
    QTest::newRow("Shift+Return: lines joined by CR") << false << "one\ntwo|" << 0 << QByteArray() << QByteArray("one\rtwo");
}

void tst_SendOverPty::sendStringReachesThePeer()
{
    QFETCH(bool, hex);
    QFETCH(QString, typed);
    QFETCH(QByteArray, termination);
    QFETCH(QByteArray, expected);
    QVERIFY(connectAt(115200));
    QFETCH(int, enterKey);
    m_w->settings<KeyboardSettings>().EnterKeyEmulation = enterKey;
    m_w->settings<TransmitSettings>().TerminateSendString = !termination.isEmpty();
    m_w->settings<TransmitSettings>().TerminationString = termination;
    auto* s = new winSendString(m_window);
    s->show();
    QTRY_VERIFY(s->cmdSend()->isEnabled());
    if (hex)
        s->radioStringFormat(1)->click();
    // A closing "|" sends with Shift+Return instead of a click on Send.
    const bool shiftReturn = typed.endsWith(QLatin1Char('|'));
    for (QChar c : typed.chopped(shiftReturn ? 1 : 0)) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(s->txtSendData(), Qt::Key_Return);
        else
            QTest::keyClick(s->txtSendData(), c.toLatin1());
    }
    const auto press = [&] {
        if (!shiftReturn) {
            s->cmdSend()->click();
            return;
        }
        TestSeams::keyboard()->shiftDown = true;
        QTest::keyClick(s->txtSendData(), Qt::Key_Return, Qt::ShiftModifier);
        TestSeams::keyboard()->shiftDown = false;
    };
    press();
    QVERIFY(m_peer->waitForBytes(expected.size()));
    // The field keeps its content: a second press sends the same bytes again.
    press();
    QVERIFY(m_peer->waitForBytes(2 * expected.size()));
    QCOMPARE(m_peer->received(), expected + expected);
}

// The Send button follows the connection at the window's 100 ms tick, but a press (a click
// or Shift+Return) right after the connection opened, before that tick, is taken all the same.
void tst_SendOverPty::sendRightAfterConnecting_data()
{
    QTest::addColumn<bool>("quickMenu");  // else the Connection menu's item
    QTest::addColumn<bool>("click");      // else Shift+Return in the field
    QTest::addColumn<int>("waitMs");
    for (bool quickMenu : {false, true})
        for (bool click : {true, false})
            for (int ms : {0, 50, 250})
                QTest::newRow(qPrintable(QStringLiteral("%1 after Connect from %2, %3 ms")
                                             .arg(click ? QStringLiteral("a click on Send") : QStringLiteral("Shift+Return"),
                                                  quickMenu ? QStringLiteral("the quick menu") : QStringLiteral("the menu"))
                                             .arg(ms)))
                    << quickMenu << click << ms;
}

void tst_SendOverPty::sendRightAfterConnecting()
{
    QFETCH(bool, quickMenu);
    QFETCH(bool, click);
    QFETCH(int, waitMs);
    m_peer = std::make_unique<PtyStampPeer>(m_pair->pathB(), PtyStampPeer::Silent, 0);
    QVERIFY(m_peer->waitReady());
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = 115200;
    m_w->settings<TransmitSettings>().TerminateSendString = false;
    auto* s = new winSendString(m_window);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    QTest::keyClicks(s->txtSendData(), QStringLiteral("hi"));
    QVERIFY(!s->cmdSend()->isEnabled());

    if (quickMenu) {
        // The menu runs a loop of its own, as a shown menu does.
        TestSeams::prompter()->answerMenu(QStringLiteral("Connect"));
        TestSeams::prompter()->whileAsking([] {});
        TestTerminal::commands(m_w).showQuickMenu(QPoint());
        QCOMPARE(TestSeams::prompter()->nestedLoops(), 1);
    } else {
        QVERIFY(TestTerminal::menuAction(m_w, "ConnectionConnect"));
    }
    QVERIFY(m_w->portOpen());
    if (waitMs > 0)
        QTest::qWait(waitMs);
    if (click) {
        TestWidgets::platformClick(s->cmdSend(), s->cmdSend()->rect().center());
    } else {
        TestSeams::keyboard()->shiftDown = true;
        QTest::keyClick(s->txtSendData(), Qt::Key_Return, Qt::ShiftModifier);
        TestSeams::keyboard()->shiftDown = false;
    }
    QVERIFY2(m_peer->waitForBytes(2), qPrintable(QStringLiteral("the peer got %1 bytes; Send is %2")
                                                     .arg(m_peer->received().size())
                                                     .arg(s->cmdSend()->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))));
    QCOMPARE(m_peer->received(), QByteArray("hi"));
}

// The text may hold TABs: Ctrl+Tab types one, Tab moves on to Send, which Space, Return and
// keypad Enter press; on the format buttons after it Return sends nothing.
void tst_SendOverPty::tabMovesOnAndCtrlTabTypesATab()
{
    QVERIFY(connectAt(115200));
    m_w->settings<TransmitSettings>().TerminateSendString = false;
    auto* s = new winSendString(m_window);
    s->show();
    s->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s));
    QTRY_VERIFY(s->cmdSend()->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), s->txtSendData());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QCOMPARE(s->txtSendData()->toPlainText(), QStringLiteral("a\tb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s->cmdSend());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_peer->waitForBytes(3));
    QCOMPARE(m_peer->received(), QByteArray("a\tb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(m_peer->waitForBytes(6));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(m_peer->waitForBytes(9));
    // Tab enters the radio buttons on the chosen one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s->radioStringFormat(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(s->radioStringFormat(0)->isChecked());
    // A marker behind it: the field changed, then sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), s->txtSendData());
    QCOMPARE(s->txtSendData()->toPlainText(), QStringLiteral("a\tb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_peer->waitForBytes(13));
    QCOMPARE(m_peer->received(), QByteArray("a\tba\tba\tba\tbc"));
}

void tst_SendOverPty::progressWindowFollowsALongSend()
{
    QVERIFY(connectAt(9600));
    // Each packet waits for its time on a 9600 baud line (about 0.27 s for 256 bytes).
    m_w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXPacketDelay = 0;
    m_w->settings<TransmitSettings>().TXPacketSize = 256;
    // Windows are counted as they are made: one that opens and closes again between two
    // looks is still seen.
    int windowsMade = 0;
    const auto makeWindow = createSendProgressWindow;
    createSendProgressWindow = [&](QWidget* term, std::shared_ptr<SendProgress> progress) {
        ++windowsMade;
        return makeWindow(term, std::move(progress));
    };
    const auto restore = qScopeGuard([&] { createSendProgressWindow = makeWindow; });

    // Exactly one packet: no window once the run is over.
    dialogs()->send(QByteArray(256, 'a'), true, false, false, false);
    QVERIFY(m_peer->waitForBytes(256));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs()->transmitThread()->isRunning(), 3000);
    QCOMPARE(windowsMade, 0);
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().mWinSendProgress);

    // A send above the packet size shows the window; it reads the task's record and closes
    // soon after the last byte.
    const QByteArray data(3000, 'b');
    dialogs()->send(data, true, false, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress, 2000);
    QPointer<WinSendProgress> w = qobject_cast<WinSendProgress*>(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress.data());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Send Progress... (Bench)"));
    QCOMPARE(dialogs()->boundDialog().data(), w.data());
    QTRY_VERIFY_WITH_TIMEOUT(w->ProgressBar1()->value() > 0, 5000);
    QVERIFY(w->StaticText1()->text().startsWith(QStringLiteral("Sending...")));
    QVERIFY(m_peer->waitForBytes(256 + data.size()));
    QSignalSpy ticks(TestTerminal::connectionTimer(m_w), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!w, 5000);
    // Closed at the update after Done: within a few of the terminal's 100 ms ticks after the
    // peer saw the end, counted in ticks, which a busy machine delays together with the close.
    QVERIFY2(ticks.size() < 10, qPrintable(QString::number(ticks.size())));
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().mWinSendProgress);
    QVERIFY(!dialogs()->boundDialog());

    // Suppressed progress: no window for the same send.
    dialogs()->send(data, true, false, true, false);
    QVERIFY(m_peer->waitForBytes(256 + 2 * data.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs()->transmitThread()->isRunning(), 3000);
    QCOMPARE(windowsMade, 1);
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().mWinSendProgress);
}

void tst_SendOverPty::cancelStopsTheSend()
{
    QVERIFY(connectAt(9600));
    m_w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXPacketDelay = 0;
    m_w->settings<TransmitSettings>().TXPacketSize = 64;
    const QByteArray data(20000, 'c');  // about 20 s at 9600 baud
    dialogs()->send(data, true, false, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress, 2000);
    QPointer<WinSendProgress> w = qobject_cast<WinSendProgress*>(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress.data());
    QVERIFY(m_peer->waitForBytes(64));
    QTest::keyClick(w, Qt::Key_Escape);  // Escape is Cancel
    QTRY_VERIFY_WITH_TIMEOUT(!w, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs()->transmitThread()->isRunning(), 3000);
    QVERIFY2(m_peer->received().size() < data.size(), qPrintable(QString::number(m_peer->received().size())));
    QVERIFY(m_w->portOpen());
}

void tst_SendOverPty::macroFromTheManagerRuns()
{
    QVERIFY(connectAt(115200));
    auto* d = new WinMacros(m_window);
    d->btnAdd_Action();
    d->lMacros()->setCell(0, 0, QStringLiteral("ping\\r"));
    d->lMacros()->setCell(0, 1, QStringLiteral("Ping"));
    d->btnOK_Action();
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({QStringLiteral("ping\\r\tPing")}));
    TestTerminal::macroRunner(m_w)->startRecord(m_w->settings<TransmitSettings>().TxMacros.first());
    QVERIFY(m_peer->waitForBytes(5));
    QCOMPARE(m_peer->received(), QByteArray("ping\r"));
}

QUILLMAR_TEST_MAIN(tst_SendOverPty)
#include "tst_SendOverPty.moc"
