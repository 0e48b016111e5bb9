// This test process starts as a later copy beside a real first instance: without a document
// it shows the notice through its Prompter, sends "?front?" and is told to quit; a session
// file it opens itself.
#include "QuillmarProcess.h"
#include "app/App.h"
#include "ui/WindowRegistry.h"
#include "TestMain.h"
#include "system/IPC_Socket.h"
#include "terminal/control/TerminalControl.h"

#include <QSignalSpy>

class tst_LaterInstance : public QObject {
    Q_OBJECT
private slots:
    void noticeThenFrontThenQuit();
};

void tst_LaterInstance::noticeThenFrontThenQuit()
{
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));

    App* app = App::instance();
    app->Event_Open();
    QVERIFY(!app->isFirstInstance());
    QVERIFY(app->mIPCSocketSubclass->IsConnected());
    QSignalSpy quit(app->mIPCSocketSubclass, &IPC_Socket::quitRequested);

    ScriptedPrompter* p = TestSeams::prompter();
    p->answerButton(QStringLiteral("Close"));
    app->Event_NewDocument();
    QCOMPARE(p->messages().size(), 1);
    const Prompter::Message& m = p->messages().first();
    QCOMPARE(m.text, QStringLiteral("Another instance of Quillmar is already running."));
    QCOMPARE(m.explanation, QStringLiteral("Please create additional terminals from the other instance instead."));
    QCOMPARE(m.buttons, QStringList{QStringLiteral("Close")});
    QCOMPARE(m.icon, Prompter::Icon::Caution);
    QVERIFY(quit.wait(5000));
    QVERIFY(TerminalControl::openTerminals().isEmpty());
    QVERIFY(!first.output().contains("opened"));
}

QUILLMAR_TEST_MAIN(tst_LaterInstance)
#include "tst_laterinstance.moc"
