// How long an automation Quit or CloseWindow waits for a text file the window is sending:
// sent from a python client of the packet socket or from curl, while the file goes to a real
// peer (TCP on 127.0.0.1 with a small receive buffer, or a pty as the serial port) that
// takes it at a pace the test sets on the program's clock (the test's, moved by the test). The
// close waits for the send 10 s from when it was asked, on the program's clock, and lets it
// go then; at once where the peer's pace over that time shows the rest cannot go in it. The
// rest of the file is dropped, what went is a true prefix of it. A peer that takes the file
// in time gets all of it. A question asked from the window's own timer (received data starts
// a capture: a real message box, in its own event loop) stays on screen throughout a
// CloseWindow and changes none of it; a Quit answers it as its Cancel would (nothing is
// captured) and goes on within the same bound.
#include "TestMain.h"

#include "PtyPair.h"
#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "prefs/SessionStore.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The other end of a window's connection, which takes only what the test lets it take.
class HeldPeer {
public:
    virtual ~HeldPeer() = default;
    // The window's "Port" setting; empty when the peer could not be made.
    virtual QString port() const = 0;
    // After the window's Connect.
    virtual bool accept() = 0;
    // Takes at most `most` bytes of what has arrived.
    virtual void take(qint64 most) = 0;
    virtual void send(const QByteArray& bytes) = 0;
    // Once the window has closed its end: takes what is left; true once it has all come.
    virtual bool drained() = 0;

    QByteArray received;

protected:
    // Reads at most `most` bytes from `fd`; false once the other end has gone.
    bool readFrom(int fd, qint64 most)
    {
        char buffer[16 * 1024];
        while (most > 0) {
            const ssize_t got = ::read(fd, buffer, size_t(std::min<qint64>(most, sizeof buffer)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            received.append(buffer, got);
            most -= got;
        }
        return true;
    }
};

// A peer on 127.0.0.1 whose receive buffer is small and fixed (no growth as the system would
// give a reader), so a sender fills the line at once and then waits on it; what the system
// acknowledges depends on the buffer as well as on what the peer takes.
class TcpHeldPeer final : public HeldPeer {
public:
    explicit TcpHeldPeer(int receiveBuffer) : m_listener(listenWithFixedReceiveBuffer(receiveBuffer, m_port)) {}
    ~TcpHeldPeer() override
    {
        for (int fd : {m_listener, m_client})
            if (fd >= 0)
                ::close(fd);
    }
    QString port() const override { return m_port ? QStringLiteral("TCP:127.0.0.1:%1").arg(m_port) : QString(); }
    bool accept() override
    {
        return QTest::qWaitFor([this] {
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return m_client >= 0;
        }, 10000);
    }
    void take(qint64 most) override
    {
        if (!m_ended)
            m_ended = !readFrom(m_client, most);
    }
    void send(const QByteArray& bytes) override { (void)!::send(m_client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
    // What the system still held for the peer comes, then the end of the connection.
    bool drained() override
    {
        take(1024 * 1024);
        return m_ended;
    }

private:
    quint16 m_port = 0;
    int m_listener = -1;
    int m_client = -1;
    bool m_ended = false;
};

// A pty as the window's serial port, read at its other end (the master) by the test.
class PtyHeldPeer final : public HeldPeer {
public:
    PtyHeldPeer() : m_pty(PtyPair::Direct)
    {
        if (m_pty.isValid())
            ::fcntl(m_pty.masterFd(), F_SETFL, ::fcntl(m_pty.masterFd(), F_GETFL) | O_NONBLOCK);
    }
    QString port() const override { return m_pty.isValid() ? m_pty.pathA() : QString(); }
    bool accept() override { return true; }
    void take(qint64 most) override { readFrom(m_pty.masterFd(), most); }
    void send(const QByteArray& bytes) override { (void)!::write(m_pty.masterFd(), bytes.constData(), size_t(bytes.size())); }
    // The test holds the line's other end open: once the window has let go of it, what the
    // line holds is there to read at once.
    bool drained() override
    {
        take(std::numeric_limits<qint64>::max());
        return true;
    }

private:
    PtyPair m_pty;
};

}  // namespace

class tst_ScriptedCloseBound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aScriptsCloseWaitsNoLongerThanThePeersPaceAllows_data();
    void aScriptsCloseWaitsNoLongerThanThePeersPaceAllows();

private:
    static ScriptEngine& engine() { return *App::instance()->mScriptEngine; }
    // The entries of the session the run has built so far (the quits of earlier rows too).
    static int sessionEntries() { return App::instance()->mSessionStore->Count(); }
    qint64 m_id = -1;
    // Much more than the buffers on the way hold: the sender's, the system's both sides.
    QTemporaryDir m_dir;
    QString m_large;
    QByteArray m_largeContent;
};

void tst_ScriptedCloseBound::initTestCase()
{
    App::instance()->Event_Open();
    QVERIFY(App::instance()->mScriptEngine);
    m_large = m_dir.filePath("large.txt");
    for (int i = 0; m_largeContent.size() < 24 * 1024 * 1024; ++i)
        m_largeContent += QByteArray::number(i) + '\n';
    TestFiles::writeBytes(m_large, m_largeContent);
}

void tst_ScriptedCloseBound::init()
{
    TestSeams::reset();
    App* app = App::instance();
    app->SuppressDialogs = false;
    app->Pref_RestoreLastSession = true;
    app->Pref_SkipSave = false;
}

void tst_ScriptedCloseBound::cleanup()
{
    App::instance()->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    App::instance()->SuppressDialogs = false;
    TestApp::stopRemoteServers();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_ScriptedCloseBound::aScriptsCloseWaitsNoLongerThanThePeersPaceAllows_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("line");     // "tcp 4 KB", "tcp 64 KB" (the peer's receive buffer), "pty"
    QTest::addColumn<int>("perSecond");    // what the peer takes a second of the program's clock; -1: all it gets
    QTest::addColumn<bool>("paceKnown");   // the peer took at that pace for longer than the wait before the close
    QTest::addColumn<bool>("question");    // a question over the window, asked from its own timer
    struct Peer {
        const char* name;
        const char* line;
        int perSecond;
        bool paceKnown;
        bool alsoWithQuestion;  // the question shows with each way the close ends
    };
    const Peer peers[] = {
        {"4 KB buffer, 1 KB a second", "tcp 4 KB", 1024, false, true},
        {"64 KB buffer, 1 KB a second", "tcp 64 KB", 1024, false, false},
        {"4 KB buffer, 1 KB a second long before the close", "tcp 4 KB", 1024, true, false},
        {"64 KB buffer, nothing taken", "tcp 64 KB", 0, false, false},
        {"64 KB buffer, nothing taken long before the close", "tcp 64 KB", 0, true, true},
        {"64 KB buffer, all it gets", "tcp 64 KB", -1, false, true},
        {"pty, 1 KB a second", "pty", 1024, false, false},
    };
    for (const char* close : {"Quit", "CloseWindow"})
        for (const char* channel : {"packet", "http"})
            for (const Peer& peer : peers)
                for (bool question : {false, true})
                    if (!question || peer.alsoWithQuestion)
                        QTest::addRow("%s, %s, peer %s%s", close, channel, peer.name, question ? ", a question over the window" : "")
                            << close << channel << peer.line << peer.perSecond << peer.paceKnown << question;
}

void tst_ScriptedCloseBound::aScriptsCloseWaitsNoLongerThanThePeersPaceAllows()
{
    QFETCH(QString, close);
    QFETCH(QString, channel);
    QFETCH(QString, line);
    QFETCH(int, perSecond);
    QFETCH(bool, paceKnown);
    QFETCH(bool, question);
    const bool quit = close == "Quit";
    const qint64 waitUs = 10'000'000;  // the longest a close waits for a send
    // The program has run for an hour: a bound counted from the clock's start is long past.
    FakeClock* clock = TestSeams::clock();
    clock->advanceMicroseconds(3600'000'000);
    const int kept = sessionEntries();
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    std::unique_ptr<HeldPeer> peer;
    if (line == "pty")
        peer = std::make_unique<PtyHeldPeer>();
    else
        peer = std::make_unique<TcpHeldPeer>(line == "tcp 4 KB" ? 4 * 1024 : 64 * 1024);
    QVERIFY(!peer->port().isEmpty());
    m_id = engine().NewWindow();
    TerminalControl* t = TestTerminal::withId(m_id);
    QVERIFY(t);
    QPointer<QWidget> w = t->widget();
    QVERIFY(engine().SetParameter(m_id, "Port", peer->port()));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
    QVERIFY(peer->accept());
    QTemporaryDir captures;
    std::unique_ptr<Prompter> scripted;
    const auto restore = qScopeGuard([&] {
        if (scripted)
            seams().setPrompter(std::move(scripted));
    });
    if (question) {
        scripted = seams().setPrompter(std::make_unique<RealPrompter>());
        // Received data that starts a capture without a file name asks how to go on.
        CaptureSettings& c = t->settings<CaptureSettings>();
        c.CaptureStartTriggerEnable = true;
        c.CaptureStartTrigger = "GO";
        c.CaptureAutoAppend = true;
        c.CaptureAutoFilename.clear();
        c.CapturePath = captures.path();
    }

    RemoteCommand send;
    QVERIFY(send.start(channel, "SendTextFile", m_id, {m_large.toUtf8()}));
    QCOMPARE(send.answer(), QByteArray("True"));
    TransmitQueue* queue = TestTerminal::transmitQueue(t);
    const auto sending = [&] { return w && queue->state().mWinSendProgress; };  // its progress window is up
    QVERIFY(QTest::qWaitFor(sending, 10000));
    const auto closed = [&] { return !w || !w->isVisible(); };
    bool gaveUp = false;  // the test's: the close did not come
    const auto questionBox = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    bool questionSeen = false;

    // The program's clock moves only with the test, two seconds a step, and the peer takes
    // its share of each step. The test moves (a step, the close) only once the program has
    // looked at the send since its last move. Everything the test does happens here, also
    // while the question runs its loop.
    constexpr qint64 stepUs = 2'000'000;
    const qint64 sendStartUs = clock->micros;
    qint64 closeAskedUs = -1;
    quint64 looks = 0, seenLooks = 0;
    QTimer* paceWatch = TestTerminal::peerPaceWatch(t);
    QVERIFY(paceWatch);
    connect(paceWatch, &QTimer::timeout, this, [&] { ++looks; });  // after the program's look
    int steps = 0;
    bool triggerSent = false, closeHeld = false;
    RemoteCommand closing;
    const auto step = [&] {
        if (perSecond > 0)
            peer->take(perSecond * stepUs / 1'000'000);
        clock->advanceMicroseconds(stepUs);
        ++steps;
        seenLooks = looks;
    };
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        // A question still up once the window has closed is the user's to answer.
        if (QMessageBox* box = questionBox(); box && !quit && (closed() || gaveUp))
            box->reject();
        if (gaveUp || !sending()) {
            // Sent or let go: what the system still holds goes on, the close by itself.
            if (!closed())
                peer->take(4 * 1024 * 1024);
            return;
        }
        if (question && !std::exchange(triggerSent, true))
            peer->send("GO");
        if (question && !(questionSeen = questionSeen || questionBox()))
            return;  // the question is up first
        if (perSecond < 0 && closeHeld)
            peer->take(4 * 1024 * 1024);  // all it gets, as it comes: the clock stands still
        if (looks <= seenLooks)
            return;  // the program has not looked since the test's last move
        if (closeAskedUs < 0) {
            if (paceKnown && clock->micros - sendStartUs <= waitUs + stepUs) {
                step();
                return;
            }
            gaveUp = !closing.start(channel, close, quit ? 0 : m_id, {});
            closeAskedUs = clock->micros;
            return;
        }
        if (!closeHeld) {
            // Once answered (a quit: once the application has asked its windows to close) the
            // window holds the close; the program's next look is the first with it.
            if (closing.finished() && (!quit || !TestApp::quitTimer()->isActive())) {
                closeHeld = true;
                seenLooks = looks;
            }
            return;
        }
        if (perSecond < 0)
            return;
        // A send still held well past the bound is held for good.
        if (clock->micros - closeAskedUs > 3 * waitUs) {
            gaveUp = true;
            if (quit)
                QCoreApplication::exit(3);
            return;
        }
        step();
    });
    const auto state = [&] {
        return QStringLiteral("%1 steps, close asked at %2 s, waited %3 s, %4 at the peer, %5 questions")
            .arg(steps)
            .arg(closeAskedUs < 0 ? -1.0 : double(closeAskedUs - sendStartUs) / 1e6)
            .arg(closeAskedUs < 0 ? -1.0 : double(clock->micros - closeAskedUs) / 1e6)
            .arg(peer->received.size())
            .arg(questionSeen ? 1 : 0);
    };
    driver.start();
    if (quit) {
        // The application quits from its own event loop; a quit that never comes is ended by the driver.
        const int exitCode = TestApp::runEventLoop(kProgressStallMs);
        QVERIFY2(exitCode == 0, qPrintable(state()));
        // The quit the last window's close posted ends no later event loop of the test.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    } else {
        QString reached;
        QVERIFY2(waitOnProgress([&] { return closed() || gaveUp; }, state, kProgressStallMs, &reached), qPrintable(reached));
    }
    driver.stop();
    QVERIFY2(closed(), qPrintable(state()));
    QCOMPARE(closing.answer(), QByteArray());
    // The send was let go at the bound after the close was asked (the first step that reached
    // it); at once where the peer's pace was known to be too slow for the rest, and a peer
    // that takes all it gets had it all with the clock standing still. The clock has stood
    // still since: it moves only while the send is on.
    const qint64 waitedUs = clock->micros - closeAskedUs;
    if (paceKnown || perSecond < 0)
        QVERIFY2(waitedUs == 0, qPrintable(state()));
    else
        QVERIFY2(waitedUs >= waitUs && waitedUs < waitUs + stepUs, qPrintable(state()));
    QCOMPARE(questionSeen, question);
    QVERIFY(!questionBox());
    QCOMPARE(QDir(captures.path()).entryList(QDir::Files), QStringList());
    if (quit)
        QCOMPARE(sessionEntries(), kept + 1);
    QVERIFY2(waitOnProgress([&] { return peer->drained(); }, [&] { return peer->received.size(); }), qPrintable(state()));
    if (perSecond < 0) {
        QCOMPARE(peer->received.size(), m_largeContent.size());
        QVERIFY(peer->received == m_largeContent);
        return;
    }
    // The rest was dropped.
    QVERIFY2(peer->received.size() < m_largeContent.size() / 2, qPrintable(state()));
    QVERIFY(m_largeContent.startsWith(peer->received));
}

QUILLMAR_TEST_MAIN(tst_ScriptedCloseBound)
#include "tst_ScriptedCloseBound.moc"
