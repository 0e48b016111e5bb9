// The capture's two questions when a capture starts without a file name ("No auto capture
// file name has been specified." in append mode, the "Autocapture Filename" dialog when the
// settings ask for the name). Started by a peer's text at the start trigger or by a script's
// LoadSetting, they are modal within their own terminal; started by the user's own request (a
// settings file opened by a key) they are modal for the whole application. The scripted
// prompter records which modality, over which window. Then with Qt's own dialogs, offscreen:
// while the peer's question is up over one terminal, a key typed into another terminal
// reaches that terminal's peer, and one typed into the asking terminal reaches nobody.
#include "TestMain.h"

#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestApp.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "controls/NewEditField.h"
#include "dialogs/winCaptureFilename.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/settings/SettingsDocument.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace capturequestions_test {

const QString kNoName = QStringLiteral("No auto capture file name has been specified.");
const QString kUseDefault = QStringLiteral("Start capture and use default");

// A settings file whose capture starts without a name: at the start trigger "GO" from the
// peer on `port`, or as the file is loaded (no port).
QString writeSettings(const QString& file, const QString& question, quint16 port, const QString& folder)
{
    QString text = QStringLiteral("CapturePath = %1\nCaptureAutoFilename = \n").arg(folder);
    text += question == u"default name" ? QStringLiteral("CaptureAutoAppend = True\n")
                                        : QStringLiteral("CaptureAutoAppend = False\nCaptureAskForFilename = True\n");
    if (port)
        text += QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\nCaptureStartTriggerEnable = True\n"
                               "CaptureStartTrigger = GO\n")
                    .arg(port);
    else
        text += QStringLiteral("Port = NULL\nCaptureAutostart = True\n");
    TestFiles::writeBytes(file, text.toUtf8());
    return file;
}

TerminalControl* terminalOf(const QString& file)
{
    for (TerminalControl* t : TerminalControl::openTerminals())
        if (QFileInfo(TestTerminal::settingsDocument(t).Document) == QFileInfo(file))
            return t;
    return nullptr;
}

QWidget* shownQuestion(const QString& question)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w); box && question == u"default name" && box->text() == kNoName)
            return box;
        if (qobject_cast<winCaptureFilename*>(w) && question == u"file name")
            return w;
    }
    return nullptr;
}

}  // namespace capturequestions_test
using namespace capturequestions_test;

class tst_CaptureQuestionsWithin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modalityFollowsWhoAsked_data();
    void modalityFollowsWhoAsked();
    void anotherTerminalTakesKeys_data();
    void anotherTerminalTakesKeys();

private:
    std::unique_ptr<Prompter> m_scripted;  // set aside while Qt's own dialogs run
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CaptureQuestionsWithin::initTestCase()
{
    App::instance()->Event_Open();
    QVERIFY(App::instance()->mScriptEngine);
}

void tst_CaptureQuestionsWithin::init()
{
    TestSeams::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("captures"))));
}

void tst_CaptureQuestionsWithin::cleanup()
{
    if (m_scripted)
        seams().setPrompter(std::move(m_scripted));
    TestApp::closeTerminals();
    m_dir.reset();
}

void tst_CaptureQuestionsWithin::modalityFollowsWhoAsked_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("asker");
    QTest::addColumn<bool>("within");
    for (const char* question : {"default name", "file name"}) {
        QTest::addRow("%s, the peer's text", question) << question << "peer" << true;
        QTest::addRow("%s, the user's key opening the file", question) << question << "user" << false;
    }
    // A script's load asks nothing about the default name.
    QTest::addRow("file name, a script's LoadSetting") << "file name" << "script" << true;
}

void tst_CaptureQuestionsWithin::modalityFollowsWhoAsked()
{
    QFETCH(QString, question);
    QFETCH(QString, asker);
    QFETCH(bool, within);
    const QString captures = m_dir->filePath(QStringLiteral("captures"));
    const std::unique_ptr<TcpPeer> peer = asker == u"peer" ? TcpPeer::listen() : nullptr;
    const QString file = writeSettings(m_dir->filePath(QStringLiteral("asks.QuillmarSettings")), question,
                                       peer ? peer->port() : 0, captures);

    ScriptedPrompter* prompter = TestSeams::prompter();
    if (asker == u"user")
        prompter->answerFile(file);  // Open's chooser first
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* dialogParent = nullptr;
    if (question == u"default name") {
        prompter->answerButton(kUseDefault);
    } else {
        prompter->answerModal([&](QDialog& dialog) {
            modality = dialog.windowModality();
            dialogParent = dialog.parentWidget();
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return int(QDialog::Accepted);
        });
    }

    if (asker == u"peer") {
        QVERIFY(App::instance()->ReadFolderItem(file, true));
        QVERIFY(peer->waitForConnection());
        peer->send("GO");
        QVERIFY(QTest::qWaitFor([&] { return !prompter->questions().isEmpty(); }, 10000 * testTimeScale()));
    } else if (asker == u"script") {
        QVERIFY(App::instance()->mScriptEngine->LoadSetting(file) >= 0);
    } else {
        // Open, as its key runs it: the chooser gives the file, and the window made for it asks.
        TestWidgets::KeyActor key;
        key.act = [] { App::instance()->DoOpen(); };
        QTest::keyClick(&key, Qt::Key_A);
    }

    TerminalControl* asking = terminalOf(file);
    QVERIFY(asking);
    if (question == u"default name") {
        QCOMPARE(prompter->messages().size(), 1);
        const Prompter::Message& m = prompter->messages().first();
        QCOMPARE(m.text, kNoName);
        QCOMPARE(m.withinParent, within);
        QCOMPARE(m.parent, within ? asking->widget() : nullptr);
    } else {
        QCOMPARE(modality, within ? Qt::WindowModal : Qt::ApplicationModal);
        QCOMPARE(dialogParent, asking->widget());
    }
    QVERIFY(prompter->allAnswersUsed());
    QVERIFY2(prompter->unexpected().isEmpty(), qPrintable(prompter->unexpected().join(u'\n')));
    // Answered, the capture went ahead.
    QVERIFY(TestTerminal::capture(asking).file().CaptureEnabled);
}

void tst_CaptureQuestionsWithin::anotherTerminalTakesKeys_data()
{
    QTest::addColumn<QString>("question");
    QTest::newRow("the default name's question") << "default name";
    QTest::newRow("the file name dialog") << "file name";
}

void tst_CaptureQuestionsWithin::anotherTerminalTakesKeys()
{
    QFETCH(QString, question);
    const QString captures = m_dir->filePath(QStringLiteral("captures"));
    const std::unique_ptr<TcpPeer> askingPeer = TcpPeer::listen();
    const std::unique_ptr<TcpPeer> typedPeer = TcpPeer::listen();
    const QString askingFile = writeSettings(m_dir->filePath(QStringLiteral("asking.QuillmarSettings")), question,
                                             askingPeer->port(), captures);
    const QString typedFile = m_dir->filePath(QStringLiteral("typed.QuillmarSettings"));
    TestFiles::writeBytes(typedFile,
                          QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\n").arg(typedPeer->port()).toUtf8());
    TerminalControl* asking = App::instance()->ReadFolderItem(askingFile, true);
    TerminalControl* typed = App::instance()->ReadFolderItem(typedFile, true);
    QVERIFY(asking && typed);
    QVERIFY(askingPeer->waitForConnection() && typedPeer->waitForConnection());
    const QPointer<QWidget> askingWindow = asking->widget();
    const QPointer<QWidget> typedWindow = typed->widget();
    QVERIFY(QTest::qWaitForWindowExposed(askingWindow) && QTest::qWaitForWindowExposed(typedWindow));
    TestTerminal::textField(typed)->setFocus();
    TestTerminal::textField(asking)->setFocus();
    // Qt's own message box and dialog, with their event loops.
    m_scripted = seams().setPrompter(std::make_unique<RealPrompter>());

    // All of it from inside the question's loop, which runs inside the terminal's intake.
    bool keysTyped = false, answered = false;
    QString failed;
    QEventLoop loop;
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* up = shownQuestion(question);
        if (!keysTyped) {
            if (!up)
                return;
            // Keys as the window system hands them in, where a modal window blocks them.
            QTest::keyClick(typedWindow->windowHandle(), Qt::Key_X);
            QTest::keyClick(askingWindow->windowHandle(), Qt::Key_Y);
            keysTyped = true;
            return;
        }
        if (!answered) {
            if (!typedPeer->received().contains('x'))
                return;
            if (!up) {
                failed = QStringLiteral("the question went before it was answered");
                loop.exit(1);
                return;
            }
            for (QPushButton* b : up->findChildren<QPushButton*>())
                if (b->text() == kUseDefault || b->text() == QLatin1String("OK"))
                    b->click();
            answered = true;
            return;
        }
        if (!up && askingWindow && TestTerminal::capture(asking).file().CaptureEnabled)
            loop.exit(0);
    });
    // A bound for a fault, not for the work: the question is closed so that its loop returns.
    QTimer::singleShot(kProgressStallMs * testTimeScale(), &loop, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->done(QDialog::Rejected);
        failed = QStringLiteral("keys typed: %1, the typed terminal's peer got \"%2\"")
                     .arg(keysTyped)
                     .arg(QString::fromLatin1(typedPeer->received()));
        loop.exit(1);
    });
    driver.start();
    askingPeer->send("GO");
    const int result = loop.exec();
    driver.stop();
    QVERIFY2(result == 0, qPrintable(failed));
    QCOMPARE(typedPeer->received(), QByteArray("x"));
    // The asking terminal took no key while its question was up: once it is answered, the
    // first key that reaches its peer is the one typed after.
    QTest::keyClick(askingWindow->windowHandle(), Qt::Key_W);
    QVERIFY(askingPeer->waitForBytes(1));
    QCOMPARE(askingPeer->received(), QByteArray("w"));
    QCOMPARE(QDir(captures).entryList(QDir::Files).size(), 1);
}

QUILLMAR_TEST_MAIN(tst_CaptureQuestionsWithin)
#include "tst_CaptureQuestionsWithin.moc"
