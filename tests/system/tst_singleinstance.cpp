// Two and three copies of the program with one preferences and runtime folder: a later copy
// hands its settings file to the first and quits, the first listens again for the next, a
// killed first instance leaves nothing that stops the next start, and garbage on the channel
// is ignored.
#include "TestRegistry.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTest>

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

private:
    QString settingsFile(const QString& name);
    QString socketPath() const { return m_prefs->runtimeDir() + QStringLiteral("/Quillmar"); }
    bool handOver(QuillmarProcess& first, const QString& file);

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

QString tst_SingleInstance::settingsFile(const QString& name)
{
    const QString path = m_prefs->root() + QStringLiteral("/docs/") + name + QStringLiteral(".QuillmarSettings");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("BaudRate = 9600\n");
    return path;
}

// Starts a later copy with the file and checks that the first opened it and the copy quit.
bool tst_SingleInstance::handOver(QuillmarProcess& first, const QString& file)
{
    QuillmarProcess later;
    if (!later.start({file}) || !later.waitForExit())
        return false;
    if (later.process().exitStatus() != QProcess::NormalExit || later.process().exitCode() != 0) {
        qWarning() << "later copy:" << later.process().exitCode() << later.output();
        return false;
    }
    if (later.output().contains("window shown") || !later.output().contains("later instance connected: true"))
        return false;
    return first.waitForOutput("opened \"" + QFile::encodeName(file) + '"');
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
    QVERIFY(handOver(first, settingsFile(QStringLiteral("modem"))));
    QVERIFY(handOver(first, settingsFile(QStringLiteral("blank name"))));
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
    QVERIFY(handOver(next, settingsFile(QStringLiteral("after"))));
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

    QVERIFY(handOver(first, settingsFile(QStringLiteral("still"))));
    QCOMPARE(first.output().count("opened"), 1);
    QCOMPARE(first.process().state(), QProcess::Running);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
