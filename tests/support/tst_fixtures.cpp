// The shared fixtures themselves: bytes pass both ways through a socat pty pair and a TCP
// peer, the preferences folder is private, the scripted prompter answers in order, at
// once or from a nested event loop, and a client's line is read only once it has ended.
#include "TestRegistry.h"
#include "ClientProcess.h"
#include "PtyPair.h"
#include "ScriptedPrompter.h"
#include "TcpPeer.h"
#include "TestProgress.h"
#include "TempPrefs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

class tst_Fixtures : public QObject {
    Q_OBJECT
private slots:
    void ptyPairCarriesBytesBothWays();
    void ptyPairVanishesAndComesBack();
    void tcpPeerCarriesBytesBothWays();
    void tcpPeerWaitsWhileBytesTrickleIn();
    void waitOnProgressEndsOnlyWhenTheWorkStops();
    void tempPrefsRedirectsFolders();
    void scriptedPrompterAnswersInOrder();
    void scriptedPrompterRunsANestedLoop();
    void clientLineReadOnceEnded();
};

static bool readUntil(QSerialPort& port, QByteArray& into, qsizetype count)
{
    return QTest::qWaitFor([&] {
        into += port.readAll();
        return into.size() >= count;
    }, 5000);
}

void tst_Fixtures::ptyPairCarriesBytesBothWays()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    QSerialPort a(pair.pathA()), b(pair.pathB());
    QVERIFY2(a.open(QIODevice::ReadWrite), qPrintable(a.errorString()));
    QVERIFY2(b.open(QIODevice::ReadWrite), qPrintable(b.errorString()));
    QVERIFY(a.setBaudRate(115200));

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    a.write(all);
    QByteArray got;
    QVERIFY(readUntil(b, got, all.size()));
    QCOMPARE(got, all);

    b.write("reply\r\n");
    got.clear();
    QVERIFY(readUntil(a, got, 7));
    QCOMPARE(got, QByteArray("reply\r\n"));
}

void tst_Fixtures::ptyPairVanishesAndComesBack()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    pair.stop();
    QVERIFY(!QFileInfo::exists(pair.pathA()));
    QVERIFY(pair.restart());
    QVERIFY(QFileInfo::exists(pair.pathA()));
    QVERIFY(QFileInfo::exists(pair.pathB()));
}

void tst_Fixtures::tcpPeerCarriesBytesBothWays()
{
    auto server = TcpPeer::listen();
    QVERIFY(server);
    QVERIFY(server->port() != 0);
    auto client = TcpPeer::connectTo(server->port());
    QVERIFY(client->waitForConnection());
    QVERIFY(server->waitForConnection());

    client->send("hello");
    QVERIFY(server->waitForBytes(5));
    QCOMPARE(server->take(), QByteArray("hello"));
    server->send(QByteArray("\x00\xff\r\n", 4));
    QVERIFY(client->waitForBytes(4));
    QCOMPARE(client->take(), QByteArray("\x00\xff\r\n", 4));

    server->closeConnection();
    QVERIFY(client->waitForDisconnect());
    // The server keeps listening for the next client.
    auto second = TcpPeer::connectTo(server->port());
    QVERIFY(second->waitForConnection());
    QVERIFY(server->waitForConnection());
}

void tst_Fixtures::tcpPeerWaitsWhileBytesTrickleIn()
{
    // 20 bytes a fifth of a second apart: they take twice the longest the wait lets nothing
    // come, and all arrive. Then none comes: the wait ends with what came.
    auto server = TcpPeer::listen();
    auto client = TcpPeer::connectTo(server->port());
    QVERIFY(client->waitForConnection());
    QVERIFY(server->waitForConnection());
    constexpr int kStallMs = 2000;
    int sent = 0;
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        if (sent < 20)
            client->send(QByteArray(1, char('a' + sent++)));
    });
    QElapsedTimer took;
    took.start();
    trickle.start(200);
    QVERIFY(server->waitForBytes(20, kStallMs));
    QVERIFY(took.elapsed() >= 19 * 200);
    QCOMPARE(server->take(), QByteArray("abcdefghijklmnopqrst"));
    QVERIFY(!server->waitForBytes(1, kStallMs));
    QVERIFY(server->received().isEmpty());
}

void tst_Fixtures::waitOnProgressEndsOnlyWhenTheWorkStops()
{
    // Work that takes twice the stall limit, a step each time the wait looks: it waits to the
    // end.
    constexpr int kStallMs = 2000;
    int steps = 0;
    const auto step = [&] {
        QThread::msleep(kStallMs / 4);
        return ++steps;
    };
    QElapsedTimer took;
    took.start();
    QVERIFY(waitOnProgress([&] { return steps == 8; }, step, kStallMs));
    QVERIFY(took.elapsed() >= 2 * kStallMs);
    // Work that stops after three steps: the wait gives up and says how far it got.
    steps = 0;
    int reached = 0;
    QVERIFY(!waitOnProgress([&] { return steps == 8; }, [&] { return steps < 3 ? step() : steps; }, kStallMs, &reached));
    QCOMPARE(reached, 3);
}

void tst_Fixtures::tempPrefsRedirectsFolders()
{
    QString inner;
    {
        TempPrefs prefs;
        inner = prefs.root();
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QCOMPARE(config, prefs.configHome());
        QVERIFY(QFileInfo(prefs.runtimeDir()).isDir());
        QCOMPARE(QFileInfo(prefs.runtimeDir()).permissions() & 0x0077, QFile::Permissions());
    }
    QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(inner));
}

void tst_Fixtures::scriptedPrompterAnswersInOrder()
{
    ScriptedPrompter p;
    p.answerButton(QStringLiteral("No"));
    p.answerFile(QStringLiteral("/tmp/a.txt"));
    Prompter::Message m;
    m.text = QStringLiteral("Save?");
    m.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    QCOMPARE(p.message(m), 1);
    QCOMPARE(p.openFile({}), QStringLiteral("/tmp/a.txt"));
    QVERIFY(p.unexpected().isEmpty());
    QCOMPARE(p.message(m), 0);  // nothing queued: the default, noted as unexpected
    QCOMPARE(p.unexpected().size(), 1);
    QVERIFY(p.allAnswersUsed());
}

void tst_Fixtures::scriptedPrompterRunsANestedLoop()
{
    ScriptedPrompter p;
    Prompter::Message save;
    save.text = QStringLiteral("Save?");
    save.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    Prompter::Message inner;
    inner.text = QStringLiteral("Sure?");
    inner.buttons = save.buttons;
    p.answerButton(QStringLiteral("No"));   // the first question asked
    p.answerButton(QStringLiteral("Yes"));  // the one asked from inside its loop
    // What was queued before the question runs while it is up, and so does the action;
    // the condition holds the loop until a timer of the loop's own has fired.
    bool queuedRan = false;
    QTimer::singleShot(0, [&] { queuedRan = true; });
    bool timerFired = false;
    int innerAnswer = -2;
    p.whileAsking(
        [&] {
            QVERIFY(queuedRan);
            QTimer::singleShot(20, [&] { timerFired = true; });
            innerAnswer = p.message(inner);
        },
        [&] { return timerFired; });
    QCOMPARE(p.message(save), 1);
    QVERIFY(timerFired);
    QCOMPARE(innerAnswer, 0);
    QCOMPARE(p.questions(), QStringList({"message: Save?", "message: Sure?"}));
    QCOMPARE(p.nestedLoops(), 1);
    QVERIFY(p.allAnswersUsed());
    QVERIFY(p.unexpected().isEmpty());
    // A loop whose condition never holds ends at its time-out and says so.
    p.answerButton(QStringLiteral("Yes"));
    p.whileAsking({}, [] { return false; }, 50);
    QCOMPARE(p.message(save), 0);
    QCOMPARE(p.unexpected(), QStringList{"nested loop timed out: message: Save?"});
}

void tst_Fixtures::clientLineReadOnceEnded()
{
    // The client writes a line and half of the next, and the rest once the test says so.
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    ClientProcess client;
    QVERIFY(client.python(QStringLiteral("import os, sys, time\n"
                                         "sys.stdout.write('TOLD 1\\r\\nTOLD'); sys.stdout.flush()\n"
                                         "while not os.path.exists(sys.argv[1]): time.sleep(0.01)\n"
                                         "sys.stdout.write(' 2\\n')\n"),
                          {go}));
    QVERIFY2(waitOnProgress([&] { return client.output().endsWith("TOLD") || client.finished(); },
                            [&] { return client.output().size(); }),
             client.errors().constData());
    QCOMPARE(client.wholeLines(), QList<QByteArray>{"TOLD 1"});
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(client.waitFinished());
    QCOMPARE(client.wholeLines(), (QList<QByteArray>{"TOLD 1", "TOLD 2"}));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_Fixtures)
#include "tst_fixtures.moc"
