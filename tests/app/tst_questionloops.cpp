// Questions that run a nested event loop, as real dialogs do, while something else happens
// to the window they are about: it is closed through the packet socket by an automation
// client, or deleted. Closing, connecting, loading settings and transferring files must
// notice when the question returns and touch nothing that went.
#include "PtyPair.h"
#include "filetransfer/FileTransfer.h"
#include "app/App.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "filetransfer/multiModem.h"
#include "prefs/RecentFiles.h"
#include "remote/OPCodes.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Packet.h"
#include "remote/Remote_Socket.h"
#include "system/SerialPortList.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

quint8 closeWindowCode()
{
    return ScriptCommands::byName(u"CloseWindow")->opCode;
}

} // namespace

class tst_QuestionLoops : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closeQuestionsOutliveTheWindow_data();
    void closeQuestionsOutliveTheWindow();
    void connectQuestionsOutliveTheWindow_data();
    void connectQuestionsOutliveTheWindow();
    void loadQuestionsOutliveTheWindow_data();
    void loadQuestionsOutliveTheWindow();
    void transferQuestionsOutliveTheWindow_data();
    void transferQuestionsOutliveTheWindow();

private:
    static App* app() { return App::instance(); }
    static ScriptedPrompter* prompter() { return TestSeams::prompter(); }
    static void closeEverything();
    // Lists pty A as the one serial port of the system, so the port questions are asked
    // about any other name.
    void listOnePort();
    // Sends a command over the packet socket; replied(id) tells when its answer is in.
    void command(quint8 id, quint8 op, qint64 window);
    bool replied(quint8 id) const;
    // While the next question is up, the window is closed by the automation client; the
    // loop runs until the answer is in and the window has gone.
    void closeByClientWhileAsking(TerminalControl* window, quint8 id);

    std::unique_ptr<TcpPeer> m_client;
    std::unique_ptr<PtyPair> m_pty;
    QTemporaryDir m_dir;
};

void tst_QuestionLoops::closeEverything()
{
    app()->SuppressDialogs = true;
    const QList<TerminalControl*> open = TerminalControl::openTerminals();
    for (TerminalControl* w : open)
        delete w->widget();
    app()->SuppressDialogs = false;
    TestTerminal::forgetFirstInstance();
}

void tst_QuestionLoops::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    closeEverything();  // the window opened at start-up
}

void tst_QuestionLoops::init()
{
    TestSeams::reset();
    app()->SuppressDialogs = false;
    app()->Pref_SkipSave = false;
    app()->Pref_AutoSave = false;
    app()->Pref_RemoteSocketEnable = true;
    app()->Pref_RemoteAllInterfaces = false;
    app()->Pref_RemoteSocketPort = freeLocalPort();
    app()->InitializeRemoteSocket();
    Remote_Socket* socket = app()->mRemoteServers->mRemoteSocket;
    QVERIFY(socket->IsListening());
    m_client = TcpPeer::connectTo(quint16(app()->Pref_RemoteSocketPort));
    QVERIFY(m_client->waitForConnection());
    QVERIFY(QTest::qWaitFor([&] { return socket->IsConnected(); }, 5000));
}

void tst_QuestionLoops::cleanup()
{
    m_client.reset();
    delete app()->mRemoteServers;
    app()->mRemoteServers = nullptr;
    closeEverything();
    m_pty.reset();
    QVERIFY(!app()->ScriptIsRunning);
    QVERIFY2(prompter()->unexpected().isEmpty(), qPrintable(prompter()->unexpected().join(" | ")));
}

void tst_QuestionLoops::listOnePort()
{
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    QFile ini(m_dir.filePath(QStringLiteral("ports.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QFile::encodeName(m_pty->pathA()) + '\n');
    ini.close();
    app()->serialPortList().locations = {m_dir.path(), m_dir.path()};
    app()->GetSerialPorts(false, true);
}

void tst_QuestionLoops::command(quint8 id, quint8 op, qint64 window)
{
    Remote_Packet p(id);
    p.OPCode = op;
    p.TerminalID = quint8(window);
    m_client->send(p.toWire());
}

bool tst_QuestionLoops::replied(quint8 id) const
{
    const QByteArray in = m_client->received();
    for (qsizetype at = 0; at + Remote_Packet::HeaderSize <= in.size();) {
        const int length = quint8(in[at + 1]) | (quint8(in[at + 2]) << 8);
        if (quint8(in[at + 3]) == id)
            return quint8(in[at + 4]) == OPCodes::ACK_SUCCESS;
        at += Remote_Packet::HeaderSize + length;
    }
    return false;
}

void tst_QuestionLoops::closeByClientWhileAsking(TerminalControl* terminal, quint8 id)
{
    const qint64 windowId = TestTerminal::windowId(terminal);
    const QPointer<QWidget> window = terminal->widget();
    prompter()->whileAsking([this, windowId, id] { command(id, closeWindowCode(), windowId); },
                            [this, window, id] { return replied(id) && !window; });
}

void tst_QuestionLoops::closeQuestionsOutliveTheWindow_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("dismissed");
    // "Save" to the unsaved-settings question; the window goes while the file chooser is up.
    QTest::newRow("the file chooser of Save")
        << "chooser"
        << QStringList{"message: Do you want to save the changes to the settings before closing?",
                       "save file: Save Connection Options"}
        << 1;
    // Saved without asking, into a folder that is not there: the error message has no
    // parent, so its answer comes to a window that went.
    QTest::newRow("the error of an automatic save")
        << "autosave" << QStringList{"message: Error writing settings file."} << 0;
}

void tst_QuestionLoops::closeQuestionsOutliveTheWindow()
{
    QFETCH(QString, when);
    QFETCH(QStringList, questions);
    QFETCH(int, dismissed);
    TerminalControl* t = app()->NewTerminal();
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    const QString target = m_dir.filePath(QStringLiteral("saved.QuillmarSettings"));
    if (when == "chooser") {
        TestTerminal::dialogTerminal(t)->setChanged(true);
        prompter()->answerButton(QStringLiteral("Save"));
        prompter()->whileAsking([] {});
        prompter()->answerFile(target);
    } else {
        app()->Pref_SkipSave = true;
        app()->Pref_AutoSave = true;
        t->setDocument(m_dir.filePath(QStringLiteral("no such folder/saved.QuillmarSettings")));
        prompter()->answerButton(QStringLiteral("OK"));
    }
    prompter()->whileAsking([w] { w->deleteLater(); }, [w] { return !w; });
    w->close();
    QVERIFY(!w);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(prompter()->questions(), questions);
    QCOMPARE(prompter()->nestedLoops(), questions.size());
    QCOMPARE(prompter()->dismissed(), dismissed);
    QVERIFY(TerminalControl::openTerminals().isEmpty());
}

void tst_QuestionLoops::connectQuestionsOutliveTheWindow_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("question");
    QTest::newRow("the port is not listed") << "/dev/ttyQuillmarAbsent0"
                                            << "message: The current serial port selection is not valid.";
    QTest::newRow("the server cannot listen") << "inuse" << "message: A TCP Connection error occured.";
    QTest::newRow("the peer refuses") << "refused" << "message: A TCP Connection error occured.";
}

void tst_QuestionLoops::connectQuestionsOutliveTheWindow()
{
    QFETCH(QString, port);
    QFETCH(QString, question);
    listOnePort();
    auto taken = TcpPeer::listen();
    if (port == "inuse")
        port = QStringLiteral("TCPSERVER:%1").arg(taken->port());
    else if (port == "refused")
        port = QStringLiteral("TCP:127.0.0.1:%1").arg(freeLocalPort());
    TerminalControl* t = app()->NewTerminal();
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    t->settings<ConnectionSettings>().PortName = port;
    prompter()->answerIndex(1);  // "Attempt to connect anyway" to the port question
    closeByClientWhileAsking(t, 7);
    t->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return !prompter()->questions().isEmpty(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !w; }, 10000));
    QCOMPARE(prompter()->questions(), QStringList{question});
    QVERIFY(replied(7));
    QCOMPARE(prompter()->dismissed(), 1);
    QVERIFY(TerminalControl::openTerminals().isEmpty());
    QVERIFY(!taken->isConnected());
}

void tst_QuestionLoops::loadQuestionsOutliveTheWindow_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("usersKey");  // the file opened in answer to the user's key
    QTest::addColumn<int>("dismissed");
    QTest::newRow("the port is not available")
        << QByteArray("Port = /dev/ttyQuillmarAbsent0\nAutoConnect = True\n") << 2  // "Use the first available port"
        << "message: The serial port \"/dev/ttyQuillmarAbsent0\" is not available." << false << 1;
    const QByteArray noName("Port = NULL\nCaptureAutostart = True\nCaptureAutoAppend = True\nAutoConnect = True\n");
    // Asked within its window: dismissed as the window goes.
    QTest::newRow("the capture has no file name")
        << noName << 1  // "Start capture and use default"
        << "message: No auto capture file name has been specified." << false << 1;
    // Asked for the whole application, without a parent: its answer comes, and the load must
    // not go on.
    QTest::newRow("the capture has no file name, the user's file")
        << noName << 1 << "message: No auto capture file name has been specified." << true << 0;
}

void tst_QuestionLoops::loadQuestionsOutliveTheWindow()
{
    // The window made for a settings file asks a question while it loads; the automation
    // client closes it meanwhile. Nothing is opened, captured or connected, and the file
    // is not counted as recent.
    QFETCH(QByteArray, settings);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, usersKey);
    QFETCH(int, dismissed);
    listOnePort();
    const QString file = m_dir.filePath(QStringLiteral("absent.QuillmarSettings"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings);
    }
    prompter()->answerIndex(answer);
    QPointer<QWidget> loading;
    prompter()->whileAsking(
        [&] {
            TerminalControl* t = TerminalControl::openTerminals().value(0);
            loading = t ? t->widget() : nullptr;
            if (loading)
                command(9, closeWindowCode(), TestTerminal::windowId(t));
        },
        [&] { return replied(9) && !loading; });
    TerminalControl* opened = nullptr;
    TestWidgets::KeyActor key;
    key.act = [&] { opened = app()->ReadFolderItem(file, false); };
    if (usersKey)
        QTest::keyClick(&key, Qt::Key_A);
    else
        key.act();
    QCOMPARE(opened, nullptr);
    QCOMPARE(prompter()->questions(), QStringList{question});
    QCOMPARE(prompter()->dismissed(), dismissed);
    QVERIFY(TerminalControl::openTerminals().isEmpty());
    QVERIFY(!app()->mRecentFiles->Items().contains(QDir::toNativeSeparators(file)));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir(documents).entryList({QStringLiteral("Quillmar Capture*")}, QDir::Files).isEmpty());
}

void tst_QuestionLoops::transferQuestionsOutliveTheWindow_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("the protocol dialog") << "protocol";
    QTest::newRow("the outcome message") << "outcome";
}

void tst_QuestionLoops::transferQuestionsOutliveTheWindow()
{
    QFETCH(QString, when);
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    TerminalControl* t = app()->NewTerminal();
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    t->settings<ConnectionSettings>().PortName = m_pty->pathA();
    t->connectPort();
    QVERIFY(t->portOpen());
    prompter()->whileAsking([w] { w->deleteLater(); }, [w] { return !w; });
    if (when == "protocol") {
        // The protocol dialog is a child of the window and goes with it.
        TestTerminal::fileTransfer(t)->receiveCommand(false);
        QVERIFY(!w);
        QCOMPARE(prompter()->questions(), QStringList{"modal: winFileXferConfig"});
    } else {
        // The failure message is about this window alone, over it: it goes with the window.
        prompter()->answerButton(QStringLiteral("Ok"));
        t->receiveFiles(m_dir.filePath(QStringLiteral("got.bin")), multiModem::XMODEM);
        const std::weak_ptr<multiModem> transfer = TestTerminal::fileTransfer(t)->state().xm;
        QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::fileTransfer(t)->state().xm->Log.isEmpty(); }, 5000));
        m_pty->stop();  // the line goes away
        QVERIFY(QTest::qWaitFor([&] { return !w; }, 15000));
        QVERIFY(QTest::qWaitFor([&] { return transfer.expired(); }, 5000));
        QCOMPARE(prompter()->questions(), QStringList{"message: Transmission failed.\n\nConnection closed"});
        QCOMPARE(prompter()->dismissed(), 1);
    }
    QCOMPARE(prompter()->nestedLoops(), 1);
    QVERIFY(TerminalControl::openTerminals().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_QuestionLoops)
#include "tst_questionloops.moc"
