// Quitting with terminal windows open, in the running event loop: File > Exit closes every
// window as the application quits (their questions asked, their places kept in the last
// session) and a "Cancel" ends the quit.
#include "TestMain.h"

#include "TestFiles.h"
#include "platform/PrefsFolder.h"
#include "prefs/SessionStore.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

#include <QApplication>
#include <QTimer>

class tst_QuitPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exitItemCancelledByAQuestion();
    void exitItemClosesEveryWindowAndKeepsTheSession();

private:
    // Runs the application's event loop until it quits (0) or the time is up (3).
    static int runEventLoop(int timeoutMs);
    // The entries of the session the run has built so far (the quits of earlier tests too).
    static int sessionEntries() { return App::instance()->mSessionStore->Count(); }
    static QString lastSession() { return QString::fromUtf8(TestFiles::readBytes(prefsFolderPath() + "/LastSession.ini")); }
};

void tst_QuitPaths::initTestCase()
{
    App::instance()->Event_Open();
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
    for (winTerm* w : Globals::Terminals())
        delete w;
    App::instance()->SuppressDialogs = false;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

int tst_QuitPaths::runEventLoop(int timeoutMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(timeoutMs);
    return QCoreApplication::exec();
}

void tst_QuitPaths::exitItemCancelledByAQuestion()
{
    QPointer<winTerm> w = App::instance()->NewTerminal();
    w->Changed(true);
    TestSeams::prompter()->answerButton(QStringLiteral("Cancel"));
    QTimer::singleShot(0, w, [w] { w->FileQuit()->trigger(); });
    // Once the question is answered, the loop is ended from outside; a quit would end it first.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (!TestSeams::prompter()->questions().isEmpty())
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    });
    poll.start(10);
    QCOMPARE(runEventLoop(10000), 7);
    QCOMPARE(TestSeams::prompter()->questions().size(), 1);
    QVERIFY(w && w->isVisible());
}

void tst_QuitPaths::exitItemClosesEveryWindowAndKeepsTheSession()
{
    QPointer<winTerm> changed = App::instance()->NewTerminal();
    QPointer<winTerm> other = App::instance()->NewTerminal();
    changed->Changed(true);
    const int kept = sessionEntries();
    TestSeams::prompter()->answerButton(QStringLiteral("Don't Save"));
    QTimer::singleShot(0, other, [other] { other->FileQuit()->trigger(); });
    QCOMPARE(runEventLoop(10000), 0);

    QCOMPARE(TestSeams::prompter()->questions(),
             QStringList{QStringLiteral("message: Do you want to save the changes to the settings before closing?")});
    QVERIFY(Globals::Terminals().isEmpty());
    // Both windows are in the last session, each with its temporary settings file.
    QCOMPARE(sessionEntries(), kept + 2);
    QCOMPARE(lastSession().count(QStringLiteral("_Temp")), sessionEntries());
}

QUILLMAR_TEST_MAIN(tst_QuitPaths)
#include "tst_QuitPaths.moc"
