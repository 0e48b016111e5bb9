// Every way a terminal window sends a file, stopped each way a user stops it, with a real
// TCP peer on 127.0.0.1. The ways: Send File(s)... as text, Send Again, a drop on the plain
// view, the SendTextFile command from a python client of the packet socket and from curl
// over HTTP, a file the automatic macros wrap (while it is read, and while the macro sends
// it) and a YMODEM transfer (while it reads its file, and while it waits for the receiver
// with a small file it has read). The stops: Cancel (the progress window's, or "Abort
// current macro" for the macros, which show none), Cancel of the progress window shown from
// the start of the file's read, Disconnect, Disconnect and Connect at once, the peer going
// away, and closing the window (also while the send's progress window is up; a window whose
// transfer runs is not closed, as its progress window says). The file
// is one under /proc that reports size 0 and holds about a hundred megabytes, read in pieces
// between events, or for the macro's send a large regular file. From the stop on not a byte
// more of it is read (this process's descriptor on it moves no further and is closed), what
// it held is freed, nothing of it reaches the peer or a later connection, and the command
// answers False.
#include "ClientProcess.h"
#include "PseudoFiles.h"
#include "RemoteClientScript.h"
#include "SendWays.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestApp.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "dialogs/DialogTerminal.h"
#include "files/SendFile.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitThread.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

class tst_SendFileStops : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aStoppedFileIsReadNoFurtherAndNeverSent_data();
    void aStoppedFileIsReadNoFurtherAndNeverSent();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }
    bool connectTo(const TcpPeer& peer);
    // Starts the send of `path` the way named: a user's (SendWays.h) or a client's command.
    bool startSend(const QString& way, const QString& path);
    // What the client's command answered: "True", "False", or what went wrong.
    QByteArray commandAnswer(const QString& way);
    QString writeFile(const QString& name, const QByteArray& content);

    std::unique_ptr<PseudoFiles::ProcMaps> m_maps;
    qint64 m_mapsSize = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ClientProcess> m_client;
    qint64 m_id = -1;
    TerminalControl* m_w = nullptr;  // valid while m_window is
    QPointer<QWidget> m_window;
};

void tst_SendFileStops::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    TestApp::closeTerminals();  // the window opened at start-up
    TestTerminal::forgetFirstInstance();
    // Read in about a hundred passes of the event loop: stopped early, however fast the read.
    m_maps = std::make_unique<PseudoFiles::ProcMaps>(96 * 1024 * 1024);
    QVERIFY(!m_maps->path().isEmpty());
    m_mapsSize = m_maps->content().size();
}

void tst_SendFileStops::init()
{
    TestSeams::reset();
    app()->Pref_SkipSave = true;
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    m_dir = std::make_unique<QTemporaryDir>();
    m_id = engine().NewWindow();
    m_w = TestTerminal::withId(m_id);
    QVERIFY(m_w);
    m_window = m_w->widget();
}

void tst_SendFileStops::cleanup()
{
    m_client.reset();
    TestApp::closeTerminals();
    TestApp::stopRemoteServers();
    m_dir.reset();
}

bool tst_SendFileStops::connectTo(const TcpPeer& peer)
{
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    m_w->connectPort();  // a TCP client connects in the background
    return QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000);
}

QString tst_SendFileStops::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    TestFiles::writeBytes(path, content);
    return path;
}

bool tst_SendFileStops::startSend(const QString& way, const QString& path)
{
    if (way == "packet") {
        m_client = std::make_unique<ClientProcess>();
        return m_client->python(remoteClientScript(R"PY(
s = conn()
s.settimeout(600)
ask(s, 1, 90, int(sys.argv[2]), sys.argv[3].encode())
)PY"),
                                {QString::number(app()->Pref_RemoteSocketPort), QString::number(m_id), path});
    }
    if (way == "http") {
        m_client = std::make_unique<ClientProcess>();
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(app()->Pref_HTTPSocketPort);
        const QString body = QStringLiteral("WINID=%1&CMD=SendTextFile&DATA=%2").arg(m_id).arg(path);
        return m_client->start(QStringLiteral("curl"), {"-s", "--max-time", "600", "--data-binary", body, url});
    }
    SendWays::sendFile(m_w, way.startsWith("macros") ? QStringLiteral("menu") : way.section(',', 0, 0), path);
    return true;
}

QByteArray tst_SendFileStops::commandAnswer(const QString& way)
{
    if (!m_client || !m_client->waitFinished())
        return "(no answer)";
    const QByteArray out = m_client->output();
    if (way == "packet") {
        const QList<QByteArray> reply = out.trimmed().split(' ');
        return reply.size() == 5 && reply[0] == "REPLY" ? QByteArray::fromHex(reply[4]) : "(no reply) " + out + m_client->errors();
    }
    const qsizetype from = out.indexOf("<pre>"), to = out.indexOf("</pre>", from);
    return from < 0 || to < 0 ? "(no response) " + out : out.mid(from + 5, to - from - 5);
}

void tst_SendFileStops::aStoppedFileIsReadNoFurtherAndNeverSent_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("stop");
    for (const char* way : {"menu", "send again", "drop", "packet", "http", "macros, reading", "macros, sending", "ymodem",
                            "ymodem, waiting"})
        for (const char* stop : {"cancel", "cancel while read", "disconnect", "reconnect", "peer gone", "close"}) {
            const bool transfer = QByteArray(way).startsWith("ymodem");
            // A window whose transfer runs is not closed: its progress window comes forward.
            if (transfer && QByteArray(stop) == "close")
                continue;
            // Only a text file is read before its send: a transfer reads as it goes.
            if ((transfer || QByteArray(way) == "macros, sending") && QByteArray(stop) == "cancel while read")
                continue;
            QTest::addRow("%s, %s", way, stop) << way << stop;
        }
}

void tst_SendFileStops::aStoppedFileIsReadNoFurtherAndNeverSent()
{
    QFETCH(QString, way);
    QFETCH(QString, stop);
    const bool command = way == "packet" || way == "http";
    const bool macros = way.startsWith("macros");
    const bool sending = way == "macros, sending";
    const bool transfer = way.startsWith("ymodem");
    const bool waiting = way == "ymodem, waiting";  // a small file, read at once: the receiver is awaited
    std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    QVERIFY(connectTo(*peer));
    QVERIFY(peer->waitForConnection(kProgressStallMs));
    m_w->settings<ConnectionSettings>().AutoReconnect = true;  // as by default: a peer gone is called back
    TransmitSettings& tx = m_w->settings<TransmitSettings>();
    // About half a megabyte a second: a send lasts long enough to be stopped midway.
    tx.TXPacketSize = 1024;
    tx.TXPacketDelayEnabled = true;
    tx.TXPacketDelay = 2000;
    if (macros) {
        tx.TxMacros = {QStringLiteral("[\tpre")};
        tx.AutoPrefixMacro = QStringLiteral("pre");
    }
    const QByteArray marker = macros ? "[!" : "!";
    // Where the window connects after a Disconnect, or at once in a Disconnect and Connect.
    std::unique_ptr<TcpPeer> later = TcpPeer::listen();
    const QByteArray mapsText(250, 'a');  // a folder of the path on every line of the map
    const qint64 sentSize = 8 * 1024 * 1024;
    const QString path = sending   ? writeFile("sent.txt", QByteArray(sentSize, 'M'))
                         : waiting ? writeFile("small.txt", QByteArray(100, 'Y'))
                                   : m_maps->path();
    // A stopped read leaves nothing behind, so a file read now has the bound to itself.
    QCOMPARE(sendFileBytesHeld(), qint64(0));

    // Cancel needs a send to cancel that the file waits behind: a long paste, which shows the
    // progress window (the automatic macros show none: their Cancel is the macro's abort).
    // A user's close comes while that window is up too.
    const bool paste = (stop == "cancel" || (stop == "close" && !command && !macros)) && !transfer && !sending;
    QGuiApplication::clipboard()->setText(QString(2 * 1024 * 1024, u'B'));

    const auto progressWindow = [&]() -> QWidget* {
        if (!m_window)
            return nullptr;
        return transfer ? TestTerminal::fileTransfer(m_w)->progressWindow()
                        : TestTerminal::transmitQueue(m_w)->state().mWinSendProgress.data();
    };
    const auto abortMacro = [&] {
        QMenu menu;
        menu.addAction(QStringLiteral("Manage Macros..."));
        menu.addSeparator();
        TestTerminal::buildMacrosMenu(m_w, &menu, false);
        QAction* abort = menu.actions().value(2);
        if (abort && abort->text() == u"Abort current macro")
            abort->trigger();
    };
    const auto doStop = [&] {
        if (stop == "cancel while read") {
            if (QWidget* progress = progressWindow())
                QTest::keyClick(progress, Qt::Key_Escape);
        } else if (stop == "cancel") {
            if (macros)
                abortMacro();
            else if (QWidget* progress = progressWindow())
                QTest::keyClick(progress, Qt::Key_Escape);  // Escape is Cancel
        } else if (stop == "disconnect" || stop == "reconnect") {
            TestTerminal::menuAction(m_w, "ConnectionConnect");  // it reads Disconnect now
            if (stop == "reconnect") {
                m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(later->port());
                TestTerminal::menuAction(m_w, "ConnectionConnect");
            }
        } else if (stop == "peer gone") {
            peer->closeConnection();
        } else {
            m_window->close();  // the window manager's close; its question answered "Close"
        }
    };
    // The stop has taken hold: the cancelled run has ended, the window knows the connection
    // closed, or the window is gone.
    const auto inEffect = [&] {
        if (!m_window || !m_window->isVisible() || stop == "reconnect")
            return true;
        if (stop == "cancel while read")
            return true;  // the next pass of the reads finds it cancelled before it reads on
        if (stop == "cancel") {
            if (transfer)
                return TestTerminal::fileTransfer(m_w)->state().xm->Cancel;
            return macros ? !TestTerminal::macroThread(m_w)->isRunning()
                          : !TestTerminal::transmitQueue(m_w)->sender().isRunning();
        }
        return !m_w->portOpen();
    };

    // Looks between the passes of the event loop: the stop is made as soon as the file is
    // being read (for the macro's send: sent), and from the first look at which the stop has
    // taken hold the read must not move on.
    enum Phase { Reading, Pasted, Stopped, Anchored } phase = Reading;
    qint64 readWhenStopped = -1, readWhenInEffect = -1, readAfter = -1;
    // A text file read in pieces shows the send's progress window, with its Cancel, from the
    // start of the read.
    const bool readShown = !transfer && !sending;
    bool readWithoutWindow = false;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        const qint64 read = TestFiles::readOffset(path);
        switch (phase) {
        case Reading:
            if (readShown && read > 0 && (!progressWindow() || !progressWindow()->isVisible()))
                readWithoutWindow = true;
            if (sending   ? peer->received().count('M') < 16 * 1024
                : waiting ? !TestTerminal::fileTransfer(m_w)->running() || TestTerminal::fileTransfer(m_w)->state().xm->mFileSize == 0
                          : read <= 0)
                return;
            readWhenStopped = read;
            if (paste) {
                TestTerminal::menuAction(m_w, "EditPaste");
                phase = Pasted;
                return;
            }
            doStop();
            phase = Stopped;
            return;
        case Pasted:
            // Cancelled once the paste is seen going out, as a user would.
            if (peer->received().count('B') == 0 || (!macros && !progressWindow()))
                return;
            doStop();
            phase = Stopped;
            return;
        case Stopped:
            if (!inEffect())
                return;
            readWhenInEffect = read;
            phase = Anchored;
            return;
        case Anchored:
            readAfter = std::max(readAfter, read);
            return;
        }
    });
    ticker.start();
    QVERIFY(startSend(way, path));

    const auto transferRunning = [&] { return m_window && TestTerminal::fileTransfer(m_w)->running(); };
    // Or the file reaches the peer after all: told below, without waiting for all of it.
    const auto settled = [&] {
        return (phase == Anchored && TestFiles::readOffset(path) < 0 && sendFileBytesHeld() == 0
                && (!m_client || m_client->finished()) && !transferRunning())
               || peer->received().contains(mapsText);
    };
    const auto state = [&] {
        return QStringLiteral("phase %1, read to %2, %3 bytes held, %4 bytes at the peer")
            .arg(int(phase))
            .arg(TestFiles::readOffset(path))
            .arg(sendFileBytesHeld())
            .arg(peer->received().size());
    };
    QString reached;
    QVERIFY2(waitOnProgress(settled, state, kProgressStallMs, &reached), qPrintable(reached));
    ticker.stop();

    // Stopped while the file was read (or sent), and read no further from then on.
    QVERIFY2(readWhenStopped >= 0 || waiting, qPrintable(reached));
    QVERIFY2(!readWithoutWindow, "the file was read with no progress window up");
    QVERIFY2(readAfter <= readWhenInEffect,
             qPrintable(QStringLiteral("read to %1 when stopped, to %2 after").arg(readWhenInEffect).arg(readAfter)));
    if (!sending && !waiting)
        QVERIFY2(readWhenInEffect < m_mapsSize / 2,
                 qPrintable(QStringLiteral("read to %1 when stopped").arg(readWhenInEffect)));
    if (command)
        QCOMPARE(commandAnswer(way), QByteArray("False"));
    if (transfer && m_window)
        QCOMPARE(engine().FileTransferStatus(m_id), stop == "cancel" ? qint64(-10) : qint64(-1));
    // Nothing told of the file: a send let go is no failure to read it.
    for (const Prompter::Message& m : TestSeams::prompter()->messages())
        QVERIFY2(!m.explanation.contains("selected file") && !m.text.contains("selected file"), qPrintable(m.explanation));

    // The peer got nothing of the file: for the macro's send, what went before the stop.
    QByteArray got = peer->received();
    if (stop.startsWith("cancel") && m_window) {
        // The same connection goes on: the next send follows at once.
        engine().Write(m_id, "!");
        QVERIFY2(waitOnProgress([&] { return peer->received().endsWith(marker); }, [&] { return peer->received().size(); }),
                 peer->received().right(40).constData());
        got = peer->received().chopped(marker.size());
    }
    if (transfer)
        QCOMPARE(got.replace('\x18', QByteArray()), QByteArray());  // its cancel's CAN bytes at most
    else if (sending)
        QVERIFY2(got.startsWith('[') && got.count('M') == got.size() - 1 && got.size() - 1 < sentSize,
                 qPrintable(QStringLiteral("%1 bytes").arg(got.size())));
    else
        QVERIFY2(!got.contains(mapsText), qPrintable(QStringLiteral("%1 bytes arrived").arg(got.size())));

    // A later connection gets only what is sent over it: the user's, or the one the window
    // opens itself to the same peer once the peer went (it reconnects by default).
    if (!stop.startsWith("cancel") && m_window) {
        TcpPeer& next = stop == "peer gone" ? *peer : *later;
        if (stop == "disconnect")
            QVERIFY(connectTo(*later));
        const int clients = stop == "peer gone" ? 2 : 1;
        QVERIFY2(waitOnProgress([&] { return m_w->portOpen() && next.clientsTaken() == clients && next.isConnected(); },
                                [&] { return next.clientsTaken(); }),
                 qPrintable(QStringLiteral("taken %1, window %2").arg(next.clientsTaken()).arg(m_w->portOpen() ? "open" : "closed")));
        const qsizetype from = next.received().size();
        next.send("C");  // as a YMODEM receiver asks for the file: nothing of it may answer
        engine().Write(m_id, "!");
        QVERIFY2(waitOnProgress([&] { return next.received().mid(from).endsWith(marker); }, [&] { return next.received().size(); }),
                 next.received().mid(from, 40).constData());
        QCOMPARE(next.received().mid(from), marker);
    }
    QCOMPARE(stop == "close", m_window.isNull());
}

QUILLMAR_TEST_MAIN(tst_SendFileStops)
#include "tst_SendFileStops.moc"
