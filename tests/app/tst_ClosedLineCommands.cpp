// Every automation command that sends, from a python client of the packet socket and from
// curl over HTTP, on a window whose connection is closed, is a TCP server still waiting for
// its client, or is open, with a real TCP peer on 127.0.0.1: what the command answers and
// what the peer receives, also once the window is connected later. A command that answers
// says whether its data goes: a text file handed in while nothing can be sent is refused
// (False) and nothing of it is read, queued or sent later. The write commands answer
// nothing; their data goes nowhere while nothing can be sent, except that data the
// automatic macros wrap waits, as any macro does, for the connection to open. A transfer is
// answered by its files and fails at once on a line that cannot carry it (status -1), and
// nothing of it goes over a later connection.
#include "PseudoFiles.h"
#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"

#include <QApplication>
#include <QTemporaryDir>

class tst_ClosedLineCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answeredAsItGoes_data();
    void answeredAsItGoes();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }

    std::unique_ptr<PseudoFiles::ProcEnviron> m_environ;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ClosedLineCommands::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    TestApp::closeTerminals();  // the window opened at start-up
    TestTerminal::forgetFirstInstance();
    // Reports size 0 and holds more than one read: read in pieces between events.
    m_environ = std::make_unique<PseudoFiles::ProcEnviron>(200 * 1024);
    QVERIFY(!m_environ->path().isEmpty());
}

void tst_ClosedLineCommands::init()
{
    TestSeams::reset();
    app()->Pref_SkipSave = true;
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_ClosedLineCommands::cleanup()
{
    TestApp::closeTerminals();
    TestApp::stopRemoteServers();
    m_dir.reset();
    QVERIFY2(TestSeams::prompter()->messages().isEmpty(), "a scripted window shows no message");
}

void tst_ClosedLineCommands::answeredAsItGoes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("line");
    for (const char* command : {"Write", "WriteLine", "WriteHex", "Write, macros", "SendTextFile", "SendTextFile, empty",
                                "SendTextFile, no true size", "SendTextFile, macros", "SendFiles", "ReceiveFiles"})
        for (const char* channel : {"packet", "http"})
            for (const char* line : {"closed", "listening", "open"})
                QTest::addRow("%s, %s, %s", command, channel, line) << command << channel << line;
}

void tst_ClosedLineCommands::answeredAsItGoes()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, line);
    const bool macros = command.endsWith(", macros");
    const bool transfer = command == "SendFiles" || command == "ReceiveFiles";
    const bool canSend = line == "open";

    const qint64 id = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(id);
    QVERIFY(w);
    QPointer<QWidget> window = w->widget();
    if (macros) {
        w->settings<TransmitSettings>().TxMacros = {QStringLiteral("[\tpre")};
        w->settings<TransmitSettings>().AutoPrefixMacro = QStringLiteral("pre");
    }
    // The peer: a listener the window connects to, or the client of the window's server.
    std::unique_ptr<TcpPeer> listener = TcpPeer::listen();
    std::unique_ptr<TcpPeer> client;
    const quint16 serverPort = freeLocalPort();
    if (line == "listening") {
        QVERIFY(engine().SetParameter(id, "Port", QStringLiteral("TCPSERVER:%1").arg(serverPort)));
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
        QVERIFY(w->portOpen());
    } else {
        QVERIFY(engine().SetParameter(id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(listener->port())));
        if (line == "open") {
            QVERIFY(QCoro::waitFor(engine().Connect(id)));
            QVERIFY(listener->waitForConnection());
        }
    }
    const auto peer = [&]() -> TcpPeer& { return client ? *client : *listener; };

    // The command and what it hands the window.
    const QString tenBytes = m_dir->filePath("ten.txt");
    TestFiles::writeBytes(tenBytes, "0123456789");
    QList<QByteArray> words;
    QByteArray data;  // what reaches the peer when it goes
    QByteArray name = command.section(',', 0, 0).toUtf8();
    if (name == "Write") {
        words = {"w1"};
        data = "w1";
    } else if (name == "WriteLine") {
        words = {"w2"};
        data = "w2" + w->enterKeyBytes("\n");
    } else if (name == "WriteHex") {
        words = {"77 33"};
        data = "w3";
    } else if (command == "SendTextFile, empty") {
        const QString empty = m_dir->filePath("empty.txt");
        TestFiles::writeBytes(empty, QByteArray());
        words = {empty.toUtf8()};
    } else if (command == "SendTextFile, no true size") {
        words = {m_environ->path().toUtf8()};
        data = m_environ->content();
    } else if (name == "SendTextFile") {
        words = {tenBytes.toUtf8()};
        data = "0123456789";
    } else if (name == "SendFiles") {
        words = {tenBytes.toUtf8(), "4"};  // YMODEM
    } else {
        words = {m_dir->path().toUtf8(), "4"};
    }
    if (macros)
        data.prepend('[');

    RemoteCommand remote;
    QVERIFY(remote.start(channel, name, id, words));
    const QByteArray answer = remote.answer();
    if (name == "SendTextFile")
        QCOMPARE(answer, QByteArray(canSend ? "True" : "False"));
    else if (transfer)
        QCOMPARE(answer, QByteArray("True"));  // every path named a file (or a folder to receive into)
    else
        QCOMPARE(answer, QByteArray());
    QVERIFY(window);

    if (transfer && canSend) {
        // The transfer runs over the open line: a receiver's "C" draws the file's header, or
        // the receiver asks for one.
        peer().send("C");
        const QByteArray first = name == "SendFiles" ? QByteArray("\x01\x00\xff", 3) : QByteArray("C");
        QVERIFY2(waitOnProgress([&] { return peer().received().startsWith(first); }, [&] { return peer().received().size(); }),
                 peer().received().toHex().constData());
        QCOMPARE(engine().FileTransferStatus(id) < 0, true);
        QCOMPARE(engine().FileTransferStatus(id) != -1, true);
        return;
    }
    // The transfer has failed and told its end (a scripted window's end shows nothing).
    if (transfer)
        QVERIFY(QTest::qWaitFor([&] { return engine().FileTransferStatus(id) == -1 && !w->scripted(); }, 10000));
    // Nothing was queued for later, and nothing of a refused file is being read.
    if (!canSend && !macros)
        QCOMPARE(TestTerminal::transmitQueue(w)->state().TxBuffer.size(), qint64(0));
    QCOMPARE(TestFiles::readOffset(m_environ->path()), qint64(-1));

    // Connected later: the peer gets what went, and from then on only what is sent then.
    if (line == "closed") {
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
        QVERIFY(listener->waitForConnection());
    } else if (line == "listening") {
        client = TcpPeer::connectTo(serverPort);
        QVERIFY(client->waitForConnection());
        QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::connection(w).port()->transport().awaitingPeer(); }, 10000));
    }
    if (transfer)
        peer().send("C");  // as a receiver asks for the file: nothing of it may answer
    const QByteArray marker = macros ? "[!" : "!";
    engine().Write(id, "!");
    QVERIFY2(waitOnProgress([&] { return peer().received().endsWith(marker); }, [&] { return peer().received().size(); }),
             peer().received().right(40).constData());
    // What goes: everything once the line can send; a macro's text once the line opens.
    const bool goes = canSend || (macros && name == "Write" && line == "closed");
    QCOMPARE(peer().received().chopped(marker.size()), goes ? data : QByteArray());
}

QUILLMAR_TEST_MAIN(tst_ClosedLineCommands)
#include "tst_ClosedLineCommands.moc"
