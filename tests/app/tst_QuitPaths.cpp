// Quitting and closing with terminal windows open, in the running event loop: File > Exit
// closes every window as the application quits (their questions asked, their places kept in
// the last session) and a "Cancel" ends the quit; an automation Quit or CloseWindow that
// arrives while a window sends paced data to a real TCP peer is carried out when the send
// has ended, never dropped. How long such a close waits at most: tst_ScriptedCloseBound.
#include "TestMain.h"

#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "platform/PrefsFolder.h"
#include "prefs/SessionStore.h"
#include "TestTerminal.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TransmitSettings.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

// A second of paced sending at 50 packets of 20 bytes a second.
QByteArray pacedData(char first)
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += char(first + i % 26);
    return data;
}

}  // namespace

class tst_QuitPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exitItemCancelledByAQuestion();
    void quitChosenAgain_data();
    void quitChosenAgain();
    void exitItemClosesEveryWindowAndKeepsTheSession();
    void closeWindowWaitsForAPacedSend();
    void quitWaitsForAPacedSend();

private:
    static ScriptEngine& engine() { return *App::instance()->mScriptEngine; }
    // A window connected to the peer and sending it `data` paced, its progress window bound.
    TerminalControl* startPacedSend(const QByteArray& data);
    // The entries of the session the run has built so far (the quits of earlier tests too).
    static int sessionEntries() { return App::instance()->mSessionStore->Count(); }
    static QString lastSession() { return QString::fromUtf8(TestFiles::readBytes(prefsFolderPath() + "/LastSession.ini")); }
    std::unique_ptr<TcpPeer> m_peer;
    qint64 m_id = -1;
};

void tst_QuitPaths::initTestCase()
{
    App::instance()->Event_Open();
    QVERIFY(App::instance()->mScriptEngine);
}

void tst_QuitPaths::init()
{
    TestSeams::reset();
    App* app = App::instance();
    app->SuppressDialogs = false;
    app->Pref_RestoreLastSession = true;
    app->Pref_SkipSave = false;
    QFile::remove(prefsFolderPath() + "/LastSession.ini");
}

void tst_QuitPaths::cleanup()
{
    App::instance()->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    App::instance()->SuppressDialogs = false;
    TestApp::stopRemoteServers();
    m_peer.reset();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

TerminalControl* tst_QuitPaths::startPacedSend(const QByteArray& data)
{
    m_peer = TcpPeer::listen();
    m_id = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(m_id);
    if (!w || !engine().SetParameter(m_id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port())))
        return nullptr;
    if (!QCoro::waitFor(engine().Connect(m_id)) || !m_peer->waitForConnection())
        return nullptr;
    w->settings<TransmitSettings>().TXPacketSize = 20;
    w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
    w->settings<TransmitSettings>().TXPacketDelay = 20000;  // 50 packets a second
    engine().Write(m_id, data);
    return DialogTerminal::of(w->widget())->boundDialog() ? w : nullptr;
}

void tst_QuitPaths::exitItemCancelledByAQuestion()
{
    TerminalControl* t = App::instance()->NewTerminal();
    QPointer<QWidget> w = t->widget();
    TestTerminal::dialogTerminal(t)->setChanged(true);
    TestSeams::prompter()->answerButton(QStringLiteral("Cancel"));
    QTimer::singleShot(0, w, [t] { TestTerminal::menuItem(t, "FileQuit")->trigger(); });
    // Once the question is answered, the loop is ended from outside; a quit would end it first.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (!TestSeams::prompter()->questions().isEmpty())
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    });
    poll.start(10);
    QCOMPARE(TestApp::runEventLoop(10000), 7);
    QCOMPARE(TestSeams::prompter()->questions().size(), 1);
    QVERIFY(w && w->isVisible());
}

// Quit runs once its menu has closed. Chosen again 0, 50 or 250 ms after it returned (its
// question still to come at once) or after its question was answered Cancel: while the
// question is to come it is the same Quit, asked once; later it asks again.
void tst_QuitPaths::quitChosenAgain_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("questions");
    for (bool answered : {false, true})
        for (int ms : {0, 50, 250})
            QTest::addRow("%s, %d ms", answered ? "Quit whose question was cancelled" : "Quit", ms)
                << answered << ms << (answered || ms > 0 ? 2 : 1);
}

void tst_QuitPaths::quitChosenAgain()
{
    QFETCH(bool, answered);
    QFETCH(int, waitMs);
    QFETCH(int, questions);
    TerminalControl* t = App::instance()->NewTerminal();
    QPointer<QWidget> w = t->widget();
    TestTerminal::dialogTerminal(t)->setChanged(true);
    ScriptedPrompter* prompter = TestSeams::prompter();
    for (int i = 0; i < questions; ++i)
        prompter->answerButton(QStringLiteral("Cancel"));
    QAction* quit = TestTerminal::menuItem(t, "FileQuit");
    QVERIFY(quit);
    quit->trigger();
    if (answered)
        QVERIFY(QTest::qWaitFor([&] { return prompter->questions().size() == 1; }, 5000));
    if (waitMs > 0)
        QTest::qWait(waitMs);
    quit->trigger();
    QVERIFY(QTest::qWaitFor([&] { return prompter->questions().size() >= questions; }, 5000));
    QVERIFY(drainEventLoop());
    QCOMPARE(prompter->questions().size(), questions);
    QVERIFY(w && w->isVisible());
}

void tst_QuitPaths::exitItemClosesEveryWindowAndKeepsTheSession()
{
    TerminalControl* changed = App::instance()->NewTerminal();
    TerminalControl* other = App::instance()->NewTerminal();
    TestTerminal::dialogTerminal(changed)->setChanged(true);
    const int kept = sessionEntries();
    TestSeams::prompter()->answerButton(QStringLiteral("Don't Save"));
    QTimer::singleShot(0, other->widget(), [other] { TestTerminal::menuItem(other, "FileQuit")->trigger(); });
    QCOMPARE(TestApp::runEventLoop(10000), 0);

    QCOMPARE(TestSeams::prompter()->questions(),
             QStringList{QStringLiteral("message: Do you want to save the changes to the settings before closing?")});
    QVERIFY(TerminalControl::openTerminals().isEmpty());
    // Both windows are in the last session, each with its temporary settings file.
    QCOMPARE(sessionEntries(), kept + 2);
    QCOMPARE(lastSession().count(QStringLiteral("_Temp")), sessionEntries());
}

void tst_QuitPaths::closeWindowWaitsForAPacedSend()
{
    const QByteArray data = pacedData('a');
    TerminalControl* t = startPacedSend(data);
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    engine().CloseWindow(m_id);
    QVERIFY(w && w->isVisible());  // held up by the send
    QVERIFY(m_peer->waitForBytes(data.size(), 10000));
    QCOMPARE(m_peer->received(), data);
    QVERIFY(QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 5000));
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
}

void tst_QuitPaths::quitWaitsForAPacedSend()
{
    const QByteArray data = pacedData('A');
    const int kept = sessionEntries();
    TerminalControl* t = startPacedSend(data);
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    engine().Quit();
    QCOMPARE(TestApp::runEventLoop(15000), 0);
    QVERIFY(m_peer->waitForBytes(data.size(), 1000));
    QCOMPARE(m_peer->received(), data);
    QVERIFY(!w || !w->isVisible());
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
    QCOMPARE(sessionEntries(), kept + 1);
    QCOMPARE(lastSession().count(QStringLiteral("_Temp")), sessionEntries());
}

QUILLMAR_TEST_MAIN(tst_QuitPaths)
#include "tst_QuitPaths.moc"
