// Macros running on a terminal window: repeat and delay as a pty peer sees them, aborting in
// a delay, a macro started while disconnected, the line and break tags on the fake serial
// port, the automatic prefix and postfix macros around typed and automation data, and the
// macro menus with their shortcut banks.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxMacroMenuItem.h"
#include "terminal/window/winTerm.h"

#include <QLabel>
#include <QMenu>

class tst_MacroRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void repeatWithDelay();
    void abortEndsADelayAtOnce();
    void startedWhileDisconnectedRunsOnConnect();
    void lineAndBreakTags();
    void prefixAndPostfixFrameTypedAndAutomationData();
    void macroMenus();
    void menuBanksOfShortcuts();

private:
    bool connectPeer();
    bool macroDone(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return !m_w->txMacroThread()->isRunning(); }, timeoutMs);
    }
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<PtyStampPeer> m_peer;
    QPointer<winTerm> m_w;
};

void tst_MacroRun::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_TxMacroUseFkeys = false;
    AppPrefs::current()->Pref_DisableShortCuts = false;
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w = new winTerm;
    m_w->settings().PortName = m_pair->pathA();
    m_w->settings().BaudRate = 115200;
}

void tst_MacroRun::cleanup()
{
    delete m_w;
    m_peer.reset();
    m_pair.reset();
}

bool tst_MacroRun::connectPeer()
{
    m_peer = std::make_unique<PtyStampPeer>(m_pair->pathB(), PtyStampPeer::Silent);
    if (!m_peer->waitReady())
        return false;
    m_w->DoConnect();
    return m_w->PortOpen;
}

void tst_MacroRun::repeatWithDelay()
{
    QVERIFY(connectPeer());
    m_w->DoTxMacroFromStr("<repeat 3>AT\\r<delay 0.2>\tModem");
    QCOMPARE(m_w->txMacroThread()->Label, QString("Modem"));
    QVERIFY(m_peer->waitForBytes(9));
    QCOMPARE(m_peer->received(), QByteArray("AT\rAT\rAT\r"));
    const QList<qint64> t = m_peer->byteTimesUs();
    // At least 200 ms apart as written; the peer's reads may be late by some milliseconds.
    QVERIFY2(t[3] - t[2] >= 200000 - 30000, qPrintable(QString::number(t[3] - t[2])));
    QVERIFY2(t[6] - t[5] >= 200000 - 30000, qPrintable(QString::number(t[6] - t[5])));
    QVERIFY(macroDone());
}

void tst_MacroRun::abortEndsADelayAtOnce()
{
    QVERIFY(connectPeer());
    m_w->DoTxMacro("A<delay 30>B", "slow");
    QVERIFY(m_peer->waitForBytes(1));
    QVERIFY(m_w->txMacroThread()->isRunning());
    m_w->AbortMacro();
    QVERIFY(macroDone(200));

    // The aborted run has ended: the next macro's byte arrives right behind its "A".
    m_w->AbortMacro();  // with nothing running: no effect on the next macro
    m_w->DoTxMacro("C", "next");
    QVERIFY(m_peer->waitForBytes(2));
    QCOMPARE(m_peer->received(), QByteArray("AC"));
}

void tst_MacroRun::startedWhileDisconnectedRunsOnConnect()
{
    m_w->DoTxMacro("hi", "waits");
    QVERIFY(m_w->txMacroThread()->isPaused());
    m_w->ConnectionTimerAction();
    QVERIFY(m_w->labStatus(1)->text().contains(", Macro paused"));
    m_w->DoTxMacro("other", "dropped");  // one macro at a time, paused counts
    QCOMPARE(m_w->txMacroThread()->Label, QString("waits"));

    QVERIFY(connectPeer());
    QVERIFY(m_peer->waitForBytes(2));
    QVERIFY(macroDone());
    QCOMPARE(m_peer->received(), QByteArray("hi"));

    // Closing the connection pauses a running macro; opening it again carries on.
    m_w->DoTxMacro("1<delay 0.3>2", "resumes");
    QVERIFY(m_peer->waitForBytes(3));
    m_w->DoDisconnect();
    QVERIFY(m_w->txMacroThread()->isPaused());
    m_w->DoConnect();
    QVERIFY(m_peer->waitForBytes(4));
    QCOMPARE(m_peer->received(), QByteArray("hi12"));
}

void tst_MacroRun::lineAndBreakTags()
{
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* serial = fake.get();
    m_w->tPort()->setSerialBackend(std::move(fake));
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);

    m_w->DoTxMacro("<rts on><DTR on><break on>", "on");
    QVERIFY(macroDone());
    QVERIFY(serial->rts && serial->dtr && serial->breakOn && m_w->BreakIsSet);
    m_w->DoTxMacro("<rts off><dtr 1><Break Off>", "off");
    QVERIFY(macroDone());
    QVERIFY(!serial->rts && !serial->dtr && !serial->breakOn && !m_w->BreakIsSet);

    QElapsedTimer timer;
    timer.start();
    m_w->DoTxMacro("<break 0.1>x", "timed");
    QTRY_VERIFY_WITH_TIMEOUT(serial->breakOn, 1000);
    QVERIFY(macroDone());
    QVERIFY(timer.elapsed() >= 100);
    QVERIFY(!serial->breakOn);
    QCOMPARE(serial->written, QByteArray("x"));
}

void tst_MacroRun::prefixAndPostfixFrameTypedAndAutomationData()
{
    QVERIFY(connectPeer());
    m_w->settings().TxMacros = {"[\tPRE", "]\tPOST", "<delay 0.1>\tSLOW"};
    m_w->settings().AutoPrefixMacro = "PRE";
    m_w->settings().AutoPostfixMacro = "POST";
    QTest::keyClick(m_w->txtDataWrap(), Qt::Key_A);
    QVERIFY(m_peer->waitForBytes(3));
    QCOMPARE(m_peer->received(), QByteArray("[a]"));
    QVERIFY(macroDone());

    // Data that arrives while a wrapped run is still going waits its turn, in order.
    m_w->settings().AutoPostfixMacro = "SLOW";
    for (const char* d : {"1", "2", "3"})
        m_w->Send(d, true, true, false, false);
    QCOMPARE(m_w->txMacroThread()->Label, QString("PRE|<TXData>|SLOW"));
    QVERIFY(m_peer->waitForBytes(9));
    QCOMPARE(m_peer->received(), QByteArray("[a][1[2[3"));

    // Tags in the data are run as part of the macro; raw data never is.
    m_w->settings().AutoPostfixMacro = "POST";
    QVERIFY(macroDone());
    m_w->Send("x<delay 0.05>y", true, true, false, false);
    QVERIFY(m_peer->waitForBytes(13));
    QVERIFY(macroDone());
    m_w->Send("<raw>", true, true, false, true);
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

    m_w->BuildMacrosMenu(&menu, true);
    QCOMPARE(texts(), QStringList({"No Macros defined (off)"}));

    m_w->settings().TxMacros = {"ATZ\tReset", "no label", QString(20, 'a') + "M" + QString(20, 'z') + "\tdummy"};
    m_w->settings().TxMacros[2] = "x\t" + QString(20, 'a') + "M" + QString(20, 'z');
    m_w->BuildMacrosMenu(&menu, true);
    m_w->BuildMacrosMenu(&menu, true);  // a rebuild replaces, never adds
    const QString shortened = QString(20, 'a') + "..." + QString(20, 'z');
    QCOMPARE(texts(), QStringList({"Reset (off)", "no label (off)", shortened + " (off)"}));  // port closed

    QVERIFY(connectPeer());
    m_w->BuildMacrosMenu(&menu, true);
    QCOMPARE(texts(), QStringList({"Reset", "no label", shortened}));
    QCOMPARE(menu.actions().at(2)->shortcut(), QKeySequence("Ctrl+0"));

    // Choosing the shortened item runs its macro under the shortened label.
    menu.actions().at(4)->trigger();
    QVERIFY(m_w->txMacroThread()->isRunning());
    QCOMPARE(m_w->txMacroThread()->Label, shortened);
    m_w->BuildMacrosMenu(&menu, true);
    QCOMPARE(texts(), QStringList({"Abort current macro", "Reset (off)", "no label (off)", shortened + " (off)"}));
    QCOMPARE(menu.actions().at(3)->shortcut(), QKeySequence("Ctrl+0"));  // by macro index
    QVERIFY(macroDone());
    QVERIFY(m_peer->waitForBytes(1));
    QCOMPARE(m_peer->received(), QByteArray("x"));

    // A macro labelled like the abort item never runs from the menu.
    m_w->settings().TxMacros = {"never\tABORT CURRENT MACRO"};
    m_w->BuildMacrosMenu(&menu, true);
    menu.actions().at(2)->trigger();
    QVERIFY(!m_w->txMacroThread()->isRunning());
}

void tst_MacroRun::menuBanksOfShortcuts()
{
    AppPrefs* app = AppPrefs::current();
    for (int i = 0; i < 50; ++i)
        m_w->settings().TxMacros << QString("m%1").arg(i);
    QMenu menu;
    menu.addAction("Manage Macros...");
    menu.addSeparator();
    auto keyOf = [&menu](int index) { return menu.actions().at(2 + index)->shortcut(); };

    app->Pref_TxMacroUseFkeys = true;
    app->Pref_DisableShortCuts = true;  // the function keys win
    m_w->BuildMacrosMenu(&menu, true);
    QCOMPARE(keyOf(0), QKeySequence("F1"));
    QCOMPARE(keyOf(12), QKeySequence("Alt+F1"));
    QCOMPARE(keyOf(47), QKeySequence("Alt+Shift+F12"));
    QCOMPARE(keyOf(48), QKeySequence());

    app->Pref_TxMacroUseFkeys = false;
    app->Pref_DisableShortCuts = false;
    m_w->BuildMacrosMenu(&menu, true);
    QCOMPARE(keyOf(9), QKeySequence("Ctrl+9"));
    QCOMPARE(keyOf(25), QKeySequence("Ctrl+Shift+5"));
    QCOMPARE(keyOf(40), QKeySequence());
    m_w->BuildMacrosMenu(&menu, false);
    QCOMPARE(keyOf(0), QKeySequence());
}

QUILLMAR_TEST_MAIN(tst_MacroRun)
#include "tst_MacroRun.moc"
