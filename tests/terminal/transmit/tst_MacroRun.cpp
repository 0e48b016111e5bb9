// Macros running on a terminal window: repeat and delay as a pty peer sees them, aborting in
// a delay, a macro started while disconnected, the line and break tags on the fake serial
// port, the automatic prefix and postfix macros around typed and automation data, and the
// macro menus with their shortcut banks.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/transmit/MacroRunner.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxMacroMenuItem.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>

class tst_MacroRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void repeatWithDelay();
    void abortEndsADelayAtOnce();
    void escapesAtTheEndOfALongTextPiece_data();
    void escapesAtTheEndOfALongTextPiece();
    void startedWhileDisconnectedRunsOnConnect();
    void lineAndBreakTags();
    void prefixAndPostfixFrameTypedAndAutomationData();
    void macroMenus();
    void menuBanksOfShortcuts();

private:
    bool connectPeer();
    bool macroDone(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return !TestTerminal::macroThread(m_w)->isRunning(); }, timeoutMs);
    }
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<PtyStampPeer> m_peer;
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
};

void tst_MacroRun::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_TxMacroUseFkeys = false;
    AppPrefs::current()->Pref_DisableShortCuts = false;
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = 115200;
}

void tst_MacroRun::cleanup()
{
    delete m_window.data();
    m_peer.reset();
    m_pair.reset();
}

bool tst_MacroRun::connectPeer()
{
    m_peer = std::make_unique<PtyStampPeer>(m_pair->pathB(), PtyStampPeer::Silent);
    if (!m_peer->waitReady())
        return false;
    m_w->connectPort();
    return m_w->portOpen();
}

void tst_MacroRun::repeatWithDelay()
{
    QVERIFY(connectPeer());
    const qint64 start = PtyStampPeer::nowUs();
    TestTerminal::macroRunner(m_w)->startRecord("<repeat 3>AT\\r<delay 0.2>\tModem");
    QCOMPARE(TestTerminal::macroThread(m_w)->Label, QString("Modem"));
    QVERIFY(m_peer->waitForBytes(9));
    QCOMPARE(m_peer->received(), QByteArray("AT\rAT\rAT\r"));
    const QList<qint64> t = m_peer->byteTimesUs();
    // Each repeat goes one delay after the one before. Counted from the start, not from the
    // peer's read of the earlier repeat, which can come any time late on a busy machine.
    QVERIFY2(t[3] - start >= 200000, qPrintable(QString::number(t[3] - start)));
    QVERIFY2(t[6] - start >= 2 * 200000, qPrintable(QString::number(t[6] - start)));
    QVERIFY(macroDone());
}

void tst_MacroRun::abortEndsADelayAtOnce()
{
    QVERIFY(connectPeer());
    TestTerminal::macroRunner(m_w)->start("A<delay 30>B", "slow");
    QVERIFY(m_peer->waitForBytes(1));
    QVERIFY(TestTerminal::macroThread(m_w)->isRunning());
    TestTerminal::macroRunner(m_w)->abort();
    QVERIFY(macroDone(5000));  // far within the 30 s delay

    // The aborted run has ended: the next macro's byte arrives right behind its "A".
    TestTerminal::macroRunner(m_w)->abort();  // with nothing running: no effect on the next macro
    TestTerminal::macroRunner(m_w)->start("C", "next");
    QVERIFY(m_peer->waitForBytes(2));
    QCOMPARE(m_peer->received(), QByteArray("AC"));
}

void tst_MacroRun::escapesAtTheEndOfALongTextPiece_data()
{
    // A long text is sent in pieces of 256 kB; escapes made of other escapes lie across the
    // first cut. lead + escape bytes is just over the piece.
    QTest::addColumn<int>("lead");
    QTest::addColumn<QByteArray>("escape");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("octal digit from hex") << 262142 << QByteArray("\\0\\x334") << QByteArray("\x1c");
    QTest::newRow("backslash and digits from hex") << 262140 << QByteArray("\\x5c\\x30\\x33\\x34") << QByteArray("\x1c");
    QTest::newRow("hex across the cut") << 262143 << QByteArray("\\x41\\r") << QByteArray("A\r");
}

void tst_MacroRun::escapesAtTheEndOfALongTextPiece()
{
    QFETCH(int, lead);
    QFETCH(QByteArray, escape);
    QFETCH(QByteArray, bytes);
    // A pty of its own without a relay, and a rate whose line time holds nothing back.
    m_pair = std::make_unique<PtyPair>(PtyPair::Direct);
    QVERIFY(m_pair->isValid());
    m_peer = std::make_unique<PtyStampPeer>(m_pair->masterFd(), PtyStampPeer::Silent);
    QVERIFY(m_peer->waitReady());
    TestTerminal::connection(m_w).BaudRates << 1000000000;
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = 1000000000;
    m_w->settings<TransmitSettings>().TXPacketSize = 4096;
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    const QByteArray expected = QByteArray(lead, 'A') + bytes + "end";
    TestTerminal::macroRunner(m_w)->start(QByteArray(lead, 'A') + escape + "end", "long");
    QVERIFY2(m_peer->waitForBytes(expected.size(), 30000), qPrintable(QString::number(m_peer->received().size())));
    QVERIFY(macroDone(30000));
    const QByteArray got = m_peer->received();
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.right(12), expected.right(12));
    QVERIFY(got == expected);
}

void tst_MacroRun::startedWhileDisconnectedRunsOnConnect()
{
    TestTerminal::macroRunner(m_w)->start("hi", "waits");
    QVERIFY(TestTerminal::macroThread(m_w)->isPaused());
    TestTerminal::connectionTick(m_w);
    QVERIFY(TestTerminal::statusLabel(m_w, 1)->text().contains(", Macro paused"));
    TestTerminal::macroRunner(m_w)->start("other", "dropped");  // one macro at a time, paused counts
    QCOMPARE(TestTerminal::macroThread(m_w)->Label, QString("waits"));

    QVERIFY(connectPeer());
    QVERIFY(m_peer->waitForBytes(2));
    QVERIFY(macroDone());
    QCOMPARE(m_peer->received(), QByteArray("hi"));

    // Closing the connection pauses a running macro; opening it again carries on.
    TestTerminal::macroRunner(m_w)->start("1<delay 0.3>2", "resumes");
    QVERIFY(m_peer->waitForBytes(3));
    m_w->disconnectPort();
    QVERIFY(TestTerminal::macroThread(m_w)->isPaused());
    m_w->connectPort();
    QVERIFY(m_peer->waitForBytes(4));
    QCOMPARE(m_peer->received(), QByteArray("hi12"));
}

void tst_MacroRun::lineAndBreakTags()
{
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* serial = fake.get();
    m_w->connection()->setSerialBackend(std::move(fake));
    m_w->connectPort();
    QVERIFY(m_w->portOpen());

    TestTerminal::macroRunner(m_w)->start("<rts on><DTR on><break on>", "on");
    QVERIFY(macroDone());
    QVERIFY(serial->rts && serial->dtr && serial->breakOn && m_w->breakSet());
    TestTerminal::macroRunner(m_w)->start("<rts off><dtr 1><Break Off>", "off");
    QVERIFY(macroDone());
    QVERIFY(!serial->rts && !serial->dtr && !serial->breakOn && !m_w->breakSet());

    serial->breakChanges.clear();
    TestTerminal::macroRunner(m_w)->start("<break 0.1>x", "timed");
    QVERIFY(macroDone());
    QVERIFY(!serial->breakOn);
    const auto& breaks = serial->breakChanges;
    QCOMPARE(breaks.size(), 2);
    QVERIFY(breaks[0].on && !breaks[1].on);
    QVERIFY2(breaks[1].atUs - breaks[0].atUs >= 100000, qPrintable(QString::number(breaks[1].atUs - breaks[0].atUs)));
    QCOMPARE(serial->written, QByteArray("x"));
}

void tst_MacroRun::prefixAndPostfixFrameTypedAndAutomationData()
{
    QVERIFY(connectPeer());
    m_w->settings<TransmitSettings>().TxMacros = {"[\tPRE", "]\tPOST", "<delay 0.1>\tSLOW"};
    m_w->settings<TransmitSettings>().AutoPrefixMacro = "PRE";
    m_w->settings<TransmitSettings>().AutoPostfixMacro = "POST";
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_A);
    QVERIFY(m_peer->waitForBytes(3));
    QCOMPARE(m_peer->received(), QByteArray("[a]"));
    QVERIFY(macroDone());

    // Data that arrives while a wrapped run is still going waits its turn, in order.
    m_w->settings<TransmitSettings>().AutoPostfixMacro = "SLOW";
    for (const char* d : {"1", "2", "3"})
        m_w->sendData(d);
    QCOMPARE(TestTerminal::macroThread(m_w)->Label, QString("PRE|<TXData>|SLOW"));
    QVERIFY(m_peer->waitForBytes(9));
    QCOMPARE(m_peer->received(), QByteArray("[a][1[2[3"));

    // Tags in the data are run as part of the macro; raw data never is.
    m_w->settings<TransmitSettings>().AutoPostfixMacro = "POST";
    QVERIFY(macroDone());
    m_w->sendData("x<delay 0.05>y");
    QVERIFY(m_peer->waitForBytes(13));
    QVERIFY(macroDone());
    TestTerminal::dialogTerminal(m_w)->send("<raw>", true, true, false, true);
    QVERIFY(m_peer->waitForBytes(18));
    QCOMPARE(m_peer->received(), QByteArray("[a][1[2[3[xy]<raw>"));
}

void tst_MacroRun::macroMenus()
{
    QMenu menu;
    menu.addAction("Manage Macros...");
    menu.addSeparator();
    auto texts = [&menu] {
        QStringList out;
        for (QAction* a : menu.actions().mid(2))
            out << a->text() + (a->isEnabled() ? "" : " (off)");
        return out;
    };

    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    QCOMPARE(texts(), QStringList({"No Macros defined (off)"}));

    m_w->settings<TransmitSettings>().TxMacros = {"ATZ\tReset", "no label", QString(20, 'a') + "M" + QString(20, 'z') + "\tdummy"};
    m_w->settings<TransmitSettings>().TxMacros[2] = "x\t" + QString(20, 'a') + "M" + QString(20, 'z');
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    TestTerminal::buildMacrosMenu(m_w, &menu, true);  // a rebuild replaces, never adds
    const QString shortened = QString(20, 'a') + "..." + QString(20, 'z');
    QCOMPARE(texts(), QStringList({"Reset (off)", "no label (off)", shortened + " (off)"}));  // port closed

    QVERIFY(connectPeer());
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    QCOMPARE(texts(), QStringList({"Reset", "no label", shortened}));
    QCOMPARE(menu.actions().at(2)->shortcut(), QKeySequence("Ctrl+0"));

    // Choosing the shortened item runs its macro under the shortened label.
    menu.actions().at(4)->trigger();
    QVERIFY(TestTerminal::macroThread(m_w)->isRunning());
    QCOMPARE(TestTerminal::macroThread(m_w)->Label, shortened);
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    QCOMPARE(texts(), QStringList({"Abort current macro", "Reset (off)", "no label (off)", shortened + " (off)"}));
    QCOMPARE(menu.actions().at(3)->shortcut(), QKeySequence("Ctrl+0"));  // by macro index
    QVERIFY(macroDone());
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->received(), QByteArray("x"));

    // A macro labelled like the abort item never runs from the menu.
    m_w->settings<TransmitSettings>().TxMacros = {"never\tABORT CURRENT MACRO"};
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    menu.actions().at(2)->trigger();
    QVERIFY(!TestTerminal::macroThread(m_w)->isRunning());
}

void tst_MacroRun::menuBanksOfShortcuts()
{
    AppPrefs* app = AppPrefs::current();
    for (int i = 0; i < 50; ++i)
        m_w->settings<TransmitSettings>().TxMacros << QString("m%1").arg(i);
    QMenu menu;
    menu.addAction("Manage Macros...");
    menu.addSeparator();
    auto keyOf = [&menu](int index) { return menu.actions().at(2 + index)->shortcut(); };

    app->Pref_TxMacroUseFkeys = true;
    app->Pref_DisableShortCuts = true;  // the function keys win
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    QCOMPARE(keyOf(0), QKeySequence("F1"));
    QCOMPARE(keyOf(12), QKeySequence("Alt+F1"));
    QCOMPARE(keyOf(47), QKeySequence("Alt+Shift+F12"));
    QCOMPARE(keyOf(48), QKeySequence());

    app->Pref_TxMacroUseFkeys = false;
    app->Pref_DisableShortCuts = false;
    TestTerminal::buildMacrosMenu(m_w, &menu, true);
    QCOMPARE(keyOf(9), QKeySequence("Ctrl+9"));
    QCOMPARE(keyOf(25), QKeySequence("Ctrl+Shift+5"));
    QCOMPARE(keyOf(40), QKeySequence());
    TestTerminal::buildMacrosMenu(m_w, &menu, false);
    QCOMPARE(keyOf(0), QKeySequence());
}

QUILLMAR_TEST_MAIN(tst_MacroRun)
#include "tst_MacroRun.moc"
