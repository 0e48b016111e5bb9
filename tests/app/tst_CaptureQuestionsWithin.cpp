// The capture's two questions when a capture starts without a file name ("No auto capture
// file name has been specified." in append mode, the "Autocapture Filename" dialog when the
// settings ask for the name), and its errors (a name that is a path, a file that cannot be
// created or opened, a write that fails). Started by a peer's text at the start trigger or by
// a script's LoadSetting, they are modal within their own terminal, and an error adds nothing
// to the terminal's error log; started by the user's own request (a settings file opened by a
// key) they are modal for the whole application. The scripted prompter records which
// modality, over which window. Then with Qt's own dialogs, offscreen:
// while the peer's question is up over one terminal, a key typed into another terminal
// reaches that terminal's peer, and one typed into the asking terminal reaches nobody; so too
// while the error about a name the user's click gave in the dialog is up (a path, a file that
// cannot be made).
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
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/settings/SettingsDocument.h"

#include <QAction>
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
const QString kNotStarted = QStringLiteral("File Capture could not be auto started.");
const QString kFailed = QStringLiteral("An error occured.");
const QString kUseDefault = QStringLiteral("Start capture and use default");

// A folder where a capture file of this name would go: no file can be made or opened there.
const QString kTaken = QStringLiteral("taken");

// A settings file whose capture starts without a name (or, for an error, with one that
// fails): at the start trigger "GO" from the peer on `port`, else as the file is loaded
// (connected to `port` when given). Errors go to the window's log.
QString writeSettings(const QString& file, const QString& question, quint16 port, bool atTrigger, const QString& folder)
{
    QString text = QStringLiteral("ErrorsLogToWindow = True\n");
    if (question == u"default name")
        text += QStringLiteral("CapturePath = %1\nCaptureAutoFilename = \nCaptureAutoAppend = True\n").arg(folder);
    else if (question == u"file name")
        text += QStringLiteral("CapturePath = %1\nCaptureAutoFilename = \nCaptureAutoAppend = False\n"
                               "CaptureAskForFilename = True\n")
                    .arg(folder);
    else if (question == u"a path for a name")
        text += QStringLiteral("CapturePath = %1\nCaptureAutoFilename = sub/x.txt\nCaptureAutoAppend = True\n").arg(folder);
    else if (question == u"not opened")
        text += QStringLiteral("CapturePath = %1\nCaptureAutoFilename = %2\nCaptureAutoAppend = True\n").arg(folder, kTaken);
    else if (question == u"not created")  // made "taken <stamp>.txt"
        text += QStringLiteral("CapturePath = %1\nCaptureAutoFilename = %2.txt\nCaptureAutoAppend = False\n")
                    .arg(folder, kTaken);
    else  // a write that fails: the device that is always full
        text += QStringLiteral("CapturePath = /dev\nCaptureAutoFilename = full\nCaptureAutoAppend = True\n");
    if (port)
        text += QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\n").arg(port);
    else
        text += QStringLiteral("Port = NULL\n");
    text += atTrigger ? QStringLiteral("CaptureStartTriggerEnable = True\nCaptureStartTrigger = GO\n")
                      : QStringLiteral("CaptureAutostart = True\n");
    TestFiles::writeBytes(file, text.toUtf8());
    return file;
}

// What the error says, by its case; empty for a question.
QString errorExplanation(const QString& question)
{
    if (question == u"a path for a name")
        return QStringLiteral("Check the specified path and ensure it is not write protected.");
    if (question == u"not opened")
        return QStringLiteral("The capture file could not be opened.");
    if (question == u"not created")
        return QStringLiteral("The capture file could not be created.");
    if (question == u"write failed")
        return QStringLiteral("The capture data could not be written. Capturing will be stopped.");
    return QString();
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
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            const bool error = box->text() == kNotStarted || box->text() == kFailed;
            if (question == u"default name" ? box->text() == kNoName : question == u"error" && error)
                return box;
        }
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
    for (const char* question : {"default name", "file name", "a path for a name", "not opened", "not created",
                                 "write failed"}) {
        QTest::addRow("%s, the peer's text", question) << question << "peer" << true;
        // A write fails while data comes, later: within its terminal whoever started the capture.
        QTest::addRow("%s, the user's key opening the file", question) << question << "user" << (qstrcmp(question, "write failed") == 0);
    }
    // Start... and Append... chosen by the user's key: as before, for the whole application.
    QTest::addRow("not created, the user's key on Start...") << "not created" << "command" << false;
    QTest::addRow("not opened, the user's key on Append...") << "not opened" << "command" << false;
    // A script's load shows no message (its command must not wait); the name dialog, and the
    // failure of a write after the command, come all the same.
    QTest::addRow("file name, a script's LoadSetting") << "file name" << "script" << true;
    QTest::addRow("write failed, a script's LoadSetting") << "write failed" << "script" << true;
}

void tst_CaptureQuestionsWithin::modalityFollowsWhoAsked()
{
    QFETCH(QString, question);
    QFETCH(QString, asker);
    QFETCH(bool, within);
    const QString captures = m_dir->filePath(QStringLiteral("captures"));
    const QString error = errorExplanation(question);
    const bool writes = question == u"write failed";
    if (writes && !QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("no /dev/full to write to");
    QVERIFY(QDir(captures).mkpath(kTaken));
    const QString takenStamped = kTaken + QLatin1Char(' ') + TerminalCapture::nameStamp() + QStringLiteral(".txt");
    QVERIFY(QDir(captures).mkpath(takenStamped));
    const std::unique_ptr<TcpPeer> peer = asker == u"peer" || writes ? TcpPeer::listen() : nullptr;
    const QString file = writeSettings(m_dir->filePath(QStringLiteral("asks.QuillmarSettings")), question,
                                       peer ? peer->port() : 0, asker == u"peer" || asker == u"command", captures);

    ScriptedPrompter* prompter = TestSeams::prompter();
    if (asker == u"user")
        prompter->answerFile(file);  // Open's chooser first
    else if (asker == u"command")
        prompter->answerFile(QDir(captures).filePath(takenStamped));  // Start's or Append's
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* dialogParent = nullptr;
    if (!error.isEmpty()) {
        prompter->answerButton(QStringLiteral("OK"));
    } else if (question == u"default name") {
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
        peer->send(writes ? "GOdata" : "GO");
    } else if (asker == u"script") {
        QVERIFY(App::instance()->mScriptEngine->LoadSetting(file) >= 0);
    } else if (asker == u"command") {
        // No trigger comes: the capture starts from the menu, and its chooser gives a folder.
        TerminalControl* t = App::instance()->ReadFolderItem(file, true);
        QVERIFY(t);
        TestWidgets::KeyActor key;
        TestTerminal::updateMenuBar(t);
        QAction* item = TestTerminal::menuItem(t, question == u"not opened" ? "CapturetoTextFileAppend" : "CapturetoTextfileStart");
        QVERIFY(item && item->isEnabled());
        key.act = [item] { item->trigger(); };
        QTest::keyClick(&key, Qt::Key_A);
    } else {
        // Open, as its key runs it: the chooser gives the file, and the window made for it asks.
        TestWidgets::KeyActor key;
        key.act = [] { App::instance()->DoOpen(); };
        QTest::keyClick(&key, Qt::Key_A);
    }
    if (writes && asker != u"peer") {
        // Captured since the load: the peer's data makes the write that fails.
        QVERIFY(peer->waitForConnection());
        peer->send("data");
    }
    QVERIFY(QTest::qWaitFor([&] { return error.isEmpty() ? !prompter->questions().isEmpty() : !prompter->messages().isEmpty(); },
                            10000 * testTimeScale()));

    TerminalControl* asking = terminalOf(file);
    QVERIFY(asking);
    if (question == u"default name" || !error.isEmpty()) {
        QCOMPARE(prompter->messages().size(), 1);
        const Prompter::Message& m = prompter->messages().first();
        if (error.isEmpty()) {
            QCOMPARE(m.text, kNoName);
        } else {
            QVERIFY2(m.explanation.startsWith(error), qPrintable(m.explanation));
            QCOMPARE(m.icon, Prompter::Icon::Stop);
            // Only the modality changes: the terminal's error log gets nothing.
            QVERIFY2(!asking->receiveBuffer()->data().contains(m.text.toUtf8()), asking->receiveBuffer()->data());
        }
        QCOMPARE(m.withinParent, within);
        QCOMPARE(m.parent, within ? asking->widget() : nullptr);
    } else {
        QCOMPARE(modality, within ? Qt::WindowModal : Qt::ApplicationModal);
        QCOMPARE(dialogParent, asking->widget());
    }
    QVERIFY(prompter->allAnswersUsed());
    QVERIFY2(prompter->unexpected().isEmpty(), qPrintable(prompter->unexpected().join(u'\n')));
    // Answered, the capture went ahead; after an error none runs.
    QCOMPARE(TestTerminal::capture(asking).file().CaptureEnabled, error.isEmpty());
}

void tst_CaptureQuestionsWithin::anotherTerminalTakesKeys_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("typedName");  // given in the file name dialog by the user's click
    QTest::newRow("the default name's question") << "default name" << "";
    QTest::newRow("the file name dialog") << "file name" << "";
    // The dialog's answer is the user's click, but the peer's text started the capture: the
    // error about the name that follows is modal within the terminal too.
    QTest::newRow("the error after a path given for the name") << "file name" << "sub/x.txt";
    QTest::newRow("the error after a name that cannot be created") << "file name" << kTaken;
}

void tst_CaptureQuestionsWithin::anotherTerminalTakesKeys()
{
    QFETCH(QString, question);
    QFETCH(QString, typedName);
    const QString captures = m_dir->filePath(QStringLiteral("captures"));
    QVERIFY(QDir(captures).mkpath(kTaken));
    const std::unique_ptr<TcpPeer> askingPeer = TcpPeer::listen();
    const std::unique_ptr<TcpPeer> typedPeer = TcpPeer::listen();
    const QString askingFile = writeSettings(m_dir->filePath(QStringLiteral("asking.QuillmarSettings")), question,
                                             askingPeer->port(), true, captures);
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
    QString showing = question;
    QString failed;
    QEventLoop loop;
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* up = shownQuestion(showing);
        if (!typedName.isEmpty() && showing == question) {
            if (!up)
                return;
            up->findChild<QLineEdit*>(QStringLiteral("txtFilename"))->setText(typedName);
            // A click as the window system hands it in: the user's input.
            QTest::mouseClick(up->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            showing = QStringLiteral("error");
            return;
        }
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
        if (!up && askingWindow && (!typedName.isEmpty() || TestTerminal::capture(asking).file().CaptureEnabled))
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
    QCOMPARE(QDir(captures).entryList(QDir::Files).size(), typedName.isEmpty() ? 1 : 0);
}

QUILLMAR_TEST_MAIN(tst_CaptureQuestionsWithin)
#include "tst_CaptureQuestionsWithin.moc"
