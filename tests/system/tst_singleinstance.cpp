// Two and three copies of the program with one preferences and runtime folder: a later copy
// hands its settings file to the first and quits, the first listens again for the next, a
// killed first instance leaves nothing that stops the next start, and garbage on the channel
// is ignored. A peer that leaves while the first copy asks a question, a lock and socket
// another user put in the shared temporary folder, a peer of another user, a lock file that
// holds no live owner and a first copy that never answers all leave the program working.
#include "TestRegistry.h"
#include "TestPython.h"
#include "OtherUser.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void laterInstancesHandOverSettingsFiles();
    void laterInstanceOpensASessionItself();
    void killedFirstInstanceLeavesNothingBehind();
    void garbageOnTheChannelIsIgnored_data();
    void garbageOnTheChannelIsIgnored();
    void peerLeavingDuringAQuestionIsHarmless();
    void sharedTemporaryFolderIsNeverUsed();
    void peersOfAnotherUserAreRefused();
    void lockWithoutLiveOwnerIsStale_data();
    void lockWithoutLiveOwnerIsStale();
    void silentFirstInstance_data();
    void silentFirstInstance();

private:
    QString settingsFile(const QString& name, const QByteArray& content = "BaudRate = 9600\n");
    QString socketPath() const { return m_prefs->runtimeDir() + QStringLiteral("/Quillmar"); }
    bool handOver(QuillmarProcess& first, const QStringList& files);

    std::unique_ptr<TempPrefs> m_prefs;
};

void tst_SingleInstance::init()
{
    m_prefs = std::make_unique<TempPrefs>();
}

void tst_SingleInstance::cleanup()
{
    m_prefs.reset();
}

QString tst_SingleInstance::settingsFile(const QString& name, const QByteArray& content)
{
    const QString path = m_prefs->root() + QStringLiteral("/docs/") + name + QStringLiteral(".QuillmarSettings");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Starts a later copy with the files and checks that the first opened each and the copy quit.
bool tst_SingleInstance::handOver(QuillmarProcess& first, const QStringList& files)
{
    QuillmarProcess later;
    if (!later.start(files) || !later.waitForExit())
        return false;
    if (later.process().exitStatus() != QProcess::NormalExit || later.process().exitCode() != 0) {
        qWarning() << "later copy:" << later.process().exitCode() << later.output();
        return false;
    }
    if (later.output().contains("window shown") || !later.output().contains("later instance connected: true")) {
        qWarning() << "later copy:" << later.output();
        return false;
    }
    for (const QString& file : files) {
        if (!first.waitForOutput("opened \"" + QFile::encodeName(file) + '"'))
            return false;
    }
    return true;
}

void tst_SingleInstance::laterInstancesHandOverSettingsFiles()
{
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));
    QVERIFY(first.output().contains("first instance"));
    QCOMPARE(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFileDevice::Permissions());

    // The second and the third copy: the first listens again after each.
    QVERIFY(handOver(first, {settingsFile(QStringLiteral("modem"))}));
    QVERIFY(handOver(first, {settingsFile(QStringLiteral("blank name"))}));
    // A copy given several files hands over every one before it quits.
    QVERIFY(handOver(first, {settingsFile(QStringLiteral("one")), settingsFile(QStringLiteral("two")),
                             settingsFile(QStringLiteral("three")), settingsFile(QStringLiteral("four"))}));
    QCOMPARE(first.process().state(), QProcess::Running);
}

void tst_SingleInstance::laterInstanceOpensASessionItself()
{
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));

    const QString settings = settingsFile(QStringLiteral("in session"));
    const QString session = m_prefs->root() + QStringLiteral("/docs/lab.QuillmarSession");
    QFile f(session);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("in session\t" + QFile::encodeName(settings) + "\n");
    f.close();

    QuillmarProcess later;
    QVERIFY(later.start({session}));
    QVERIFY2(later.waitForOutput("opened \"" + QFile::encodeName(settings) + '"'), later.output().constData());
    QVERIFY(later.output().contains("later instance connected: true"));
    QCOMPARE(later.process().state(), QProcess::Running);
    QVERIFY(!first.output().contains("opened"));
}

void tst_SingleInstance::killedFirstInstanceLeavesNothingBehind()
{
    {
        QuillmarProcess first;
        QVERIFY(first.start());
        QVERIFY(first.waitForOutput("window shown"));
        first.process().kill();
        QVERIFY(first.waitForExit());
    }
    QVERIFY(QFile::exists(socketPath()));  // left behind by the dead process

    QuillmarProcess next;
    QVERIFY(next.start());
    QVERIFY(next.waitForOutput("window shown"));
    QVERIFY2(next.output().contains("first instance"), next.output().constData());
    QVERIFY(handOver(next, {settingsFile(QStringLiteral("after"))}));
}

void tst_SingleInstance::garbageOnTheChannelIsIgnored_data()
{
    // reply: what the first sends back before it drops the line; "drop": it drops the line
    // without an answer.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray quit("?quit?\n");
    QTest::newRow("relative path") << QByteArray("docs/x.QuillmarSettings\n") << quit;
    QTest::newRow("missing file") << QByteArray("/nonexistent/x.QuillmarSettings\n") << quit;
    QTest::newRow("binary") << QByteArray("\x01\xff\x00\xfe garbage\n", 13) << quit;
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << quit + quit + quit;
    QTest::newRow("very long, no line end") << QByteArray(1024 * 1024, 'a') << QByteArray("drop");
    QTest::newRow("very long line") << (QByteArray(200 * 1024, '/') + '\n') << QByteArray("drop");
    // "?quit?" from a copy is ignored; the "?front?" after it shows the line still works.
    QTest::newRow("quit to the first") << QByteArray("?quit?\n?front?\n") << quit;
}

void tst_SingleInstance::garbageOnTheChannelIsIgnored()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, reply);
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));

    QLocalSocket s;
    s.connectToServer(socketPath());
    QVERIFY(s.waitForConnected(3000));
    s.write(message);
    s.flush();
    QByteArray got;
    const bool dropExpected = reply == "drop";
    const bool ended = QTest::qWaitFor(
        [&] {
            got += s.readAll();
            return dropExpected ? s.state() != QLocalSocket::ConnectedState : got.size() >= reply.size();
        },
        5000);
    QVERIFY2(ended, got.constData());
    got += s.readAll();
    QCOMPARE(got, dropExpected ? QByteArray() : reply);
    s.abort();

    QVERIFY(handOver(first, {settingsFile(QStringLiteral("still"))}));
    QCOMPARE(first.output().count("opened"), 1);
    QCOMPARE(first.process().state(), QProcess::Running);
}

namespace {

// Connects, sends one message and waits for the answer or the end of the connection.
QByteArray exchange(const QString& socketPath, const QByteArray& message)
{
    QLocalSocket s;
    s.connectToServer(socketPath);
    if (!s.waitForConnected(3000))
        return "<no connection>";
    s.write(message);
    s.flush();
    QByteArray reply;
    const bool ended = QTest::qWaitFor([&] {
        reply += s.readAll();
        return reply.endsWith('\n') || s.state() != QLocalSocket::ConnectedState;
    }, 5000);
    return ended ? reply : reply + "<no answer>";
}

QString userName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

}  // namespace

void tst_SingleInstance::peerLeavingDuringAQuestionIsHarmless()
{
    // The handed-over file names a port that is not there: the first copy asks about it
    // while the sender goes away, and its socket is deleted inside the question's event
    // loop. Freed memory is overwritten at once, so a later use of it cannot go unnoticed.
    const QString file = settingsFile(QStringLiteral("absent"), "Port = /dev/ttyQuillmarAbsent0\n");
    QuillmarProcess first;
    first.setEnv(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    first.setEnv(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));

    {
        QLocalSocket sender;
        sender.connectToServer(socketPath());
        QVERIFY(sender.waitForConnected(3000));
        sender.write(QFile::encodeName(file) + '\n');
        sender.flush();
        QVERIFY2(first.waitForOutput("asking: \"The serial port"), first.output().constData());
        sender.abort();  // Ctrl-C on the later copy
    }
    QVERIFY(first.waitForOutput("single-instance channel listening"));
    QCOMPARE(exchange(socketPath(), "?front?\n"), QByteArray("?quit?\n"));

    // The question ends (here by the end of the session); the first copy goes on to quit
    // in order instead of touching the socket that is gone.
    first.process().terminate();
    QVERIFY(first.waitForExit());
    QVERIFY2(first.process().exitStatus() == QProcess::NormalExit, first.output().constData());
    QCOMPARE(first.process().exitCode(), 0);
}

void tst_SingleInstance::sharedTemporaryFolderIsNeverUsed()
{
    // No XDG_RUNTIME_DIR, and "runtime-<user>" in the temporary folder belongs to someone
    // else. That someone also holds a lock and listens where a fallback to the temporary
    // folder itself would look.
    const QString shared = m_prefs->root() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(shared));
    const QString taken = shared + QStringLiteral("/runtime-") + userName();
    if (::geteuid() == 0) {
        QVERIFY(QDir().mkpath(taken));
        QCOMPARE(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    } else {
        QFile f(taken);  // not a folder this user can use either
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QLockFile squattersLock(shared + QStringLiteral("/Quillmar.lock"));
    QVERIFY(squattersLock.tryLock(0));
    QLocalServer squatter;
    QVERIFY(squatter.listen(shared + QStringLiteral("/Quillmar")));
    QByteArray overheard;
    connect(&squatter, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* s = squatter.nextPendingConnection())
            connect(s, &QLocalSocket::readyRead, this, [&overheard, s] { overheard += s->readAll(); });
    });

    const QString file = settingsFile(QStringLiteral("mine"), "Port = NULL\n");
    QuillmarProcess copy;
    copy.unsetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
    copy.setEnv(QStringLiteral("TMPDIR"), shared);
    QVERIFY(copy.start({file}));
    QVERIFY2(copy.waitForOutput("opened \"" + QFile::encodeName(file) + '"'), copy.output().constData());
    QVERIFY(copy.output().contains("first instance"));
    QVERIFY2(overheard.isEmpty(), overheard.constData());
}

void tst_SingleInstance::peersOfAnotherUserAreRefused()
{
    if (::geteuid() != 0)
        QSKIP(OtherUser::kSkipReason);
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));
    // As if the folders and the socket had been left open to everyone.
    QCOMPARE(::chmod(QFile::encodeName(m_prefs->root()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_prefs->runtimeDir()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(socketPath()).constData(), 0777), 0);

    const QString theirs = settingsFile(QStringLiteral("theirs"), "Port = NULL\n");
    QProcess stranger;
    stranger.start(testPython(),
                   {QStringLiteral("-c"),
                    QStringLiteral("import os, socket, sys\n"
                                   "os.setgroups([]); os.setgid(65534); os.setuid(65534)\n"
                                   "s = socket.socket(socket.AF_UNIX)\n"
                                   "s.connect(sys.argv[1])\n"
                                   "s.settimeout(5)\n"
                                   "try:\n"  // the refusal may come before the message is out
                                   "    s.sendall(sys.argv[2].encode() + b'\\n')\n"
                                   "    print(s.recv(100))\n"
                                   "except (BrokenPipeError, ConnectionResetError):\n"
                                   "    print(b'')\n"),
                    socketPath(), theirs});
    QVERIFY(stranger.waitForFinished(30000));
    QVERIFY2(stranger.exitCode() == 0, stranger.readAllStandardError().constData());
    QCOMPARE(stranger.readAllStandardOutput().trimmed(), QByteArray("b''"));  // dropped, no answer

    // Closed again (a folder open to others is not used by a new copy), a copy of this user
    // is served as before, and the stranger's file was never opened.
    QCOMPARE(::chmod(QFile::encodeName(m_prefs->runtimeDir()).constData(), 0700), 0);
    QVERIFY(handOver(first, {settingsFile(QStringLiteral("ours"))}));
    QVERIFY(!first.output().contains("opened \"" + QFile::encodeName(theirs)));
}

void tst_SingleInstance::lockWithoutLiveOwnerIsStale_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::newRow("empty") << QByteArray() << 0600;
    QTest::newRow("garbage") << QByteArray("not a lock\n\x01\x02") << 0600;
    QTest::newRow("unreadable") << QByteArray() << 0000;
    QTest::newRow("a folder in its place") << QByteArray() << -1;
}

void tst_SingleInstance::lockWithoutLiveOwnerIsStale()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    const QString lock = m_prefs->runtimeDir() + QStringLiteral("/Quillmar.lock");
    if (mode < 0) {
        QVERIFY(QDir().mkdir(lock));
    } else {
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), mode_t(mode)), 0);
    }

    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));
    QVERIFY2(first.output().contains("first instance"), first.output().constData());
    QVERIFY(handOver(first, {settingsFile(QStringLiteral("next"))}));
}

void tst_SingleInstance::silentFirstInstance_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("stopped") << false;
    QTest::newRow("gone before answering") << true;
}

void tst_SingleInstance::silentFirstInstance()
{
    QFETCH(bool, killed);
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));
    const qint64 pid = first.process().processId();
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);

    // The stopped copy's socket still takes the connection and the message.
    const QString file = settingsFile(QStringLiteral("late"), "Port = NULL\n");
    QuillmarProcess later;
    QVERIFY(later.start({file}));
    QVERIFY(later.waitForOutput("handed over"));
    if (killed) {
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(first.waitForExit());
    }
    // The later copy opens its document itself instead of waiting without a window.
    QVERIFY2(later.waitForOutput("opened \"" + QFile::encodeName(file) + '"'), later.output().constData());
    QCOMPARE(later.process().state(), QProcess::Running);
    if (!killed)
        ::kill(pid_t(pid), SIGCONT);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
