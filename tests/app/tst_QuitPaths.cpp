// Quitting and closing with terminal windows open, in the running event loop: File > Exit
// closes every window as the application quits (their questions asked, their places kept in
// the last session) and a "Cancel" ends the quit; an automation Quit or CloseWindow that
// arrives while a window sends paced data to a real TCP peer is carried out when the send
// has ended, never dropped. Sent from a python client of the packet socket or from curl
// while a text file goes to a peer that takes it slowly, the close waits for the whole file;
// to a peer that has stopped taking it, the close goes on once the peer has taken nothing
// for TransmitQueue::kPeerStallMs on the program's clock (the test's, moved by the test),
// and the rest of the file is dropped.
#include "TestMain.h"

#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "platform/PrefsFolder.h"
#include "prefs/SessionStore.h"
#include "TestTerminal.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "connection/DataConnection.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/TransmitQueue.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A second of paced sending at 50 packets of 20 bytes a second.
QByteArray pacedData(char first)
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += char(first + i % 26);
    return data;
}

// A peer on 127.0.0.1 that takes only what the test lets it take. Its receive buffer is small
// and fixed (no growth as the system would give a reader), so a sender fills the line at
// once and then waits on it.
class HeldPeer {
public:
    HeldPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int buffer = 256 * 1024;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);  // taken over by the client's socket
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~HeldPeer()
    {
        for (int fd : {m_listener, m_client})
            if (fd >= 0)
                ::close(fd);
    }
    HeldPeer(const HeldPeer&) = delete;
    HeldPeer& operator=(const HeldPeer&) = delete;

    quint16 port() const { return m_port; }
    bool accept()
    {
        return QTest::qWaitFor([this] {
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return m_client >= 0;
        }, 10000);
    }
    // What the system still holds of what the other end of the connection, in this process,
    // has written: its socket's send queue, until this peer acknowledges it.
    qint64 heldForUs() const
    {
        sockaddr_in other{};
        socklen_t length = sizeof other;
        if (m_client < 0 || ::getpeername(m_client, reinterpret_cast<sockaddr*>(&other), &length) != 0)
            return -1;
        for (int fd = 3; fd < 4096; ++fd) {
            sockaddr_in local{};
            socklen_t size = sizeof local;
            int queued = 0;
            if (fd != m_client && fd != m_listener && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0
                && local.sin_family == AF_INET && local.sin_port == other.sin_port && ::ioctl(fd, SIOCOUTQ, &queued) == 0)
                return queued;
        }
        return -1;
    }
    // Takes at most `most` bytes of what has arrived.
    void take(qint64 most)
    {
        char buffer[16 * 1024];
        while (most > 0 && !m_ended) {
            const ssize_t got = ::recv(m_client, buffer, size_t(std::min<qint64>(most, sizeof buffer)), 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                m_ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                return;
            }
            received.append(buffer, got);
            most -= got;
        }
    }
    // The sender has closed its end and everything it sent has been taken.
    bool ended() const { return m_ended; }

    QByteArray received;

private:
    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
    bool m_ended = false;
};

}  // namespace

class tst_QuitPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exitItemCancelledByAQuestion();
    void exitItemClosesEveryWindowAndKeepsTheSession();
    void closeWindowWaitsForAPacedSend();
    void quitWaitsForAPacedSend();
    void aScriptsCloseWaitsOnlyForASendThatMoves_data();
    void aScriptsCloseWaitsOnlyForASendThatMoves();

private:
    static ScriptEngine& engine() { return *App::instance()->mScriptEngine; }
    // Runs the application's event loop until it quits (0) or the time is up (3).
    static int runEventLoop(int timeoutMs);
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

int tst_QuitPaths::runEventLoop(int timeoutMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(timeoutMs);
    return QCoreApplication::exec();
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
    QCOMPARE(runEventLoop(10000), 7);
    QCOMPARE(TestSeams::prompter()->questions().size(), 1);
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
    QCOMPARE(runEventLoop(10000), 0);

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
    QCOMPARE(runEventLoop(15000), 0);
    QVERIFY(m_peer->waitForBytes(data.size(), 1000));
    QCOMPARE(m_peer->received(), data);
    QVERIFY(!w || !w->isVisible());
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
    QCOMPARE(sessionEntries(), kept + 1);
    QCOMPARE(lastSession().count(QStringLiteral("_Temp")), sessionEntries());
}

void tst_QuitPaths::aScriptsCloseWaitsOnlyForASendThatMoves_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("peerPace");
    for (const char* close : {"Quit", "CloseWindow"})
        for (const char* channel : {"packet", "http"})
            for (const char* pace : {"stalled", "stalled long before the close", "slow but moving"})
                QTest::addRow("%s, %s, peer %s", close, channel, pace) << close << channel << pace;
}

void tst_QuitPaths::aScriptsCloseWaitsOnlyForASendThatMoves()
{
    QFETCH(QString, close);
    QFETCH(QString, channel);
    QFETCH(QString, peerPace);
    const bool quit = close == "Quit";
    const bool moving = peerPace == "slow but moving";
    const bool stalledBefore = peerPace == "stalled long before the close";
    const qint64 limitUs = TransmitQueue::kPeerStallMs * 1000;
    const int kept = sessionEntries();
    // Much more than the buffers on the way hold: the sender's, the system's both sides.
    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    QByteArray content;
    for (int i = 0; content.size() < 24 * 1024 * 1024; ++i)
        content += QByteArray::number(i) + '\n';
    TestFiles::writeBytes(path, content);
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    HeldPeer peer;
    QVERIFY(peer.port());
    m_id = engine().NewWindow();
    TerminalControl* t = TestTerminal::withId(m_id);
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    QVERIFY(engine().SetParameter(m_id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port())));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
    QVERIFY(peer.accept());

    RemoteCommand send;
    QVERIFY(send.start(channel, "SendTextFile", m_id, {path.toUtf8()}));
    QCOMPARE(send.answer(), QByteArray("True"));
    const auto held = [&] { return w && DialogTerminal::of(w)->boundDialog(); };  // by the send's progress window
    QVERIFY(QTest::qWaitFor(held, 10000));

    // The program's clock moves only with the test. At each step the program looks at its
    // send (one tick of its timer): a moving peer takes some of the file between two looks
    // four seconds apart, six times over; then it takes the rest. A stalled peer takes
    // nothing, and the clock moves two seconds a look.
    FakeClock* clock = TestSeams::clock();
    // What the peer has taken, as the program should see it: what the window wrote, less
    // what its socket and the system still hold (the system's share read here, apart from the
    // program's own reading of it).
    const auto taken = [&]() -> qint64 {
        if (!w)
            return -1;
        return qint64(TestTerminal::connection(t).ByteCountTX) - TestTerminal::connection(t).port()->TXBytesLeftToSend()
               - peer.heldForUs();
    };
    const auto closed = [&] { return !w || !w->isVisible(); };
    qint64 lastTaken = -1, lastChangeUs = clock->micros, stepTaken = -1, closeAskedUs = -1;
    // The peer may take some between the test's look and the program's, at the same time on
    // the clock: both looks count.
    const auto look = [&] {
        const qint64 now = taken();
        if (now != lastTaken) {
            lastTaken = now;
            lastChangeUs = clock->micros;
        }
        return now;
    };
    int steps = 0;
    bool closedEarly = false, gaveUp = false, readyForClose = false;
    // The close command: once answered (a quit: once the application has asked its windows
    // to close) the window keeps the request. The clock stands still until then.
    RemoteCommand closing;
    const auto closePending = [&] {
        return closeAskedUs >= 0 && closing.finished() && (!quit || !TestApp::quitTimer()->isActive());
    };
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (closed() || gaveUp) {
            closedEarly = closedEarly || (moving && steps < 6);
            if (quit && gaveUp)
                QCoreApplication::exit(3);
            return;
        }
        // Once the send's progress window has gone, the close goes on by itself.
        closedEarly = closedEarly || (moving && steps < 6 && !held());
        if (moving && (steps >= 6 || !held())) {
            peer.take(1024 * 1024);  // the rest
            return;
        }
        if (!held() || readyForClose || (closeAskedUs >= 0 && !closePending()))
            return;
        if (moving)
            peer.take(64 * 1024);
        const qint64 now = look();
        if (moving && now == stepTaken)
            return;  // not yet: the peer takes on
        if (closeAskedUs < 0 && clock->micros - lastChangeUs > limitUs + 6'000'000) {
            readyForClose = true;  // stalled long enough: now the close comes
            return;
        }
        // A stalled send that is still waited for well past the time waits for ever.
        gaveUp = closeAskedUs >= 0 && clock->micros - std::max(lastChangeUs, closeAskedUs) > 2 * limitUs;
        TestTerminal::connectionTick(t);
        if (closed() || !held())
            return;
        look();
        stepTaken = now;
        clock->advanceMicroseconds(moving ? 4'000'000 : 2'000'000);
        ++steps;
    });
    const auto state = [&] {
        return QStringLiteral("%1 steps, %2 taken, %3 at the peer").arg(steps).arg(lastTaken).arg(peer.received.size());
    };
    QString reached;
    if (stalledBefore) {
        // No send is given up while nothing waits for it.
        driver.start();
        QVERIFY2(waitOnProgress([&] { return readyForClose || !held(); }, state, kProgressStallMs, &reached), qPrintable(reached));
        QVERIFY2(held(), qPrintable(state()));
    }
    QVERIFY(closing.start(channel, close, quit ? 0 : m_id, {}));
    closeAskedUs = clock->micros;
    readyForClose = false;
    driver.start();
    if (quit) {
        // The application quits from its own event loop; a quit that never comes is ended by the driver.
        QCOMPARE(runEventLoop(600000), 0);
        // The quit the last window's close posted ends no later event loop of the test.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    } else {
        QVERIFY2(waitOnProgress([&] { return closed() || gaveUp; }, state, kProgressStallMs, &reached), qPrintable(reached));
    }
    driver.stop();
    QCOMPARE(closing.answer(), QByteArray());
    QVERIFY2(!closedEarly, qPrintable(state()));
    QVERIFY2(closed(), qPrintable(state()));
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
    if (quit)
        QCOMPARE(sessionEntries(), kept + 1);
    // What the system still held for the peer, and the end of the connection.
    QVERIFY2(waitOnProgress([&] { peer.take(1024 * 1024); return peer.ended(); }, [&] { return peer.received.size(); }),
             qPrintable(state()));
    if (moving) {
        QCOMPARE(peer.received.size(), content.size());
        QVERIFY(peer.received == content);
        return;
    }
    // Given up once the peer had taken nothing for the time and the close was asked, not
    // before, and at the first look after both (the looks are two seconds apart).
    const qint64 dueUs = std::max(closeAskedUs, lastChangeUs + limitUs);
    QVERIFY2(clock->micros >= dueUs && clock->micros <= dueUs + 2'000'000,
             qPrintable(QStringLiteral("gave up %1 s after the peer last took some, %2 s after the close was asked")
                            .arg(double(clock->micros - lastChangeUs) / 1e6)
                            .arg(double(clock->micros - closeAskedUs) / 1e6)));
    // The rest was dropped.
    QVERIFY2(peer.received.size() < content.size() / 2, qPrintable(state()));
    QVERIFY(content.startsWith(peer.received));
}

QUILLMAR_TEST_MAIN(tst_QuitPaths)
#include "tst_QuitPaths.moc"
