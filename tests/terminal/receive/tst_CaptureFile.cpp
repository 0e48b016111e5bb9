// The capture file without a window, on real files in a temporary folder: the triggers and
// the bytes held back give the same file however the reads split the stream; a start
// trigger asks the host to start (and a host that went away stops the write); held text is
// written at stop and when a new capture replaces the running one; a file that cannot be
// opened leaves the running capture alone; a failed write stops the capture and tells the
// host; a file that does not stay open is reopened for each block.
#include "TestRegistry.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/CaptureWriter.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_CaptureFile : public QObject {
    Q_OBJECT
private slots:
    void sameFileForEverySplit_data();
    void sameFileForEverySplit();
    void startTriggerAsksTheHost();
    void longPlainReadIsTheStream();
    void heldTextIsWrittenWhenReplaced();
    void failedOpenKeepsTheRunningCapture();
    void failedWriteStopsAndTells();
    void fileThatDoesNotStayOpen();

private:
    QTemporaryDir m_dir;
};

namespace {

class CaptureRecorder final : public CaptureHost {
public:
    CaptureSettings s;
    ReceiveSettings r;
    QStringList log;
    std::function<bool()> onStartTrigger = [] { return true; };

    const CaptureSettings& captureSettings() const override { return s; }
    const ReceiveSettings& receiveSettings() const override { return r; }
    int hexBytesPerLine() const override { return 16; }
    SpecialCharOptions plain = [] {
        SpecialCharOptions o;
        o.ConvertNonPrint = false;
        return o;
    }();
    SpecialCharOptions plainOptions() const override { return plain; }
    QByteArray timeStamp() override { return "STAMP"; }
    bool startAutoCapture() override
    {
        log << "auto";
        return onStartTrigger();
    }
    void writeFailed() override { log << "failed"; }
    void stateChanged(bool stopped) override { log << (stopped ? "stopped" : "changed"); }
};

struct Capture {
    CaptureRecorder* host = new CaptureRecorder;
    CaptureFile file{std::unique_ptr<CaptureHost>(host)};
};

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

void tst_CaptureFile::sameFileForEverySplit_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("runningAtEnd");

    // What lies between the triggers is written, held possible beginnings of the stop
    // trigger included when it does not follow.
    QTest::newRow("start and stop") << QByteArray("noise<GO>data 1<END>lost") << QByteArray("data 1") << false;
    QTest::newRow("near stop triggers") << QByteArray("<GO>a<EN<E<END>b") << QByteArray("a<EN<E") << false;
    QTest::newRow("no stop") << QByteArray("x<GO>y<EN") << QByteArray("y<EN") << true;
    QTest::newRow("start trigger twice") << QByteArray("<GO<GO>z<GO>") << QByteArray("z<GO>") << true;
}

void tst_CaptureFile::sameFileForEverySplit()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, expected);
    QFETCH(bool, runningAtEnd);

    // Every way of cutting the stream into three reads.
    for (qsizetype a = 0; a <= stream.size(); ++a) {
        for (qsizetype b = a; b <= stream.size(); ++b) {
            const QString path = m_dir.filePath(QStringLiteral("%1-%2-%3.txt").arg(QString::fromLatin1(QTest::currentDataTag())).arg(a).arg(b));
            Capture c;
            c.host->s.CaptureStartTriggerEnable = true;
            c.host->s.CaptureStartTrigger = "<GO>";
            c.host->s.CaptureStopTriggerEnable = true;
            c.host->s.CaptureStopTrigger = "<END>";
            c.host->onStartTrigger = [&c, path] { return c.file.start(path, true); };
            for (const QByteArray& read : {stream.left(a), stream.mid(a, b - a), stream.mid(b)})
                QVERIFY(c.file.write(read, QString(), false));
            QCOMPARE(c.file.isRunning(), runningAtEnd);
            c.file.stop();
            QVERIFY2(fileText(path) == expected, qPrintable(QStringLiteral("split at %1, %2: %3")
                                                                 .arg(a)
                                                                 .arg(b)
                                                                 .arg(QString::fromLatin1(fileText(path)))));
        }
    }
}

void tst_CaptureFile::longPlainReadIsTheStream()
{
    // A read much longer than a piece of the Plain format's writing, whose cursor-back
    // sequences become dots and straddle the pieces: the file is the label and the text of the
    // whole stream.
    QByteArray stream;
    for (int i = 0; stream.size() < 300 * 1024; ++i)
        stream += "ab\x1b[" + QByteArray::number(i % 400) + "D" + (i % 97 ? "" : "\r\n");
    Capture c;
    c.host->s.CaptureFormat = CaptureWriter::Plain;
    c.host->plain.FilterASCIIescapeSequences = c.host->plain.ConvertESCD = c.host->plain.ConvertNonPrint = true;
    const QString path = m_dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(c.file.start(path, false));
    QVERIFY(c.file.write(stream.left(200 * 1024 + 3), QStringLiteral("Received"), false));
    QVERIFY(c.file.write(stream.mid(200 * 1024 + 3), QStringLiteral("Received"), false));
    c.file.stop();
    QCOMPARE(fileText(path), CaptureWriter::kLineEnd + "-----> Received" + CaptureWriter::kLineEnd
                                 + SpecialCharacters::handle(stream, c.host->plain, true));
    QCOMPARE(c.file.progress.byteCount, quint64(stream.size()));
}

void tst_CaptureFile::startTriggerAsksTheHost()
{
    Capture c;
    c.host->s.CaptureStartTriggerEnable = true;
    c.host->s.CaptureStartTrigger = "GO";
    // The window went away while it asked for a name: the write ends without touching the
    // capture further.
    c.host->onStartTrigger = [] { return false; };
    QVERIFY(c.file.write("xG", QString(), false));
    QVERIFY(!c.file.write("Oyy", QString(), false));
    QCOMPARE(c.host->log, QStringList{"auto"});
    QVERIFY(!c.file.isOpen());

    // Declined (no capture started): nothing is written and the search goes on.
    c.host->onStartTrigger = [] { return true; };
    QVERIFY(c.file.write("GO!", QString(), false));
    QVERIFY(!c.file.isOpen());
    QCOMPARE(c.host->log, (QStringList{"auto", "auto"}));
}

void tst_CaptureFile::heldTextIsWrittenWhenReplaced()
{
    // Text held for the termination string and the start of a possible stop trigger both
    // reach the first file when a second capture replaces it.
    Capture c;
    c.host->s.CaptureWaitForTerminationString = true;
    c.host->s.CaptureTerminationString = ";";
    c.host->s.CaptureStopTriggerEnable = true;
    c.host->s.CaptureStopTrigger = "STOP";
    const QString first = m_dir.filePath("first.txt");
    const QString second = m_dir.filePath("second.txt");
    QVERIFY(c.file.start(first, false));
    QVERIFY(c.file.write("a;b", QString(), false));
    QVERIFY(c.file.write("cST", QString(), false));
    QCOMPARE(fileText(first), QByteArray("a"));
    QVERIFY(c.file.start(second, false));
    QCOMPARE(fileText(first), QByteArray("abcST"));
    QCOMPARE(c.file.path, second);
    QVERIFY(c.file.write("x;", QString(), false));
    QCOMPARE(fileText(second), QByteArray("x"));
    QCOMPARE(c.file.progress.byteCount, quint64(2));
    c.file.stop();
    QVERIFY(!c.file.isOpen() && c.file.path.isEmpty());
    QCOMPARE(c.host->log, (QStringList{"changed", "changed", "stopped"}));
}

void tst_CaptureFile::failedOpenKeepsTheRunningCapture()
{
    Capture c;
    const QString path = m_dir.filePath("kept.txt");
    QVERIFY(c.file.start(path, false));
    QVERIFY(c.file.write("one ", QString(), false));
    QVERIFY(!c.file.start(m_dir.filePath("no/such/folder/x.txt"), false));
    QVERIFY(!c.file.start(m_dir.path(), false));  // a folder is not a capture file
    QVERIFY(c.file.isRunning());
    QCOMPARE(c.file.path, path);
    QVERIFY(c.file.write("two", QString(), false));
    c.file.stop();
    QCOMPARE(fileText(path), QByteArray("one two"));
}

void tst_CaptureFile::failedWriteStopsAndTells()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full");
    Capture c;
    QVERIFY(c.file.start("/dev/full", false));
    QVERIFY(c.file.write("data", QString(), false));
    QVERIFY(!c.file.isOpen() && !c.file.CaptureEnabled);
    QCOMPARE(c.host->log, (QStringList{"changed", "stopped", "failed"}));
}

void tst_CaptureFile::fileThatDoesNotStayOpen()
{
    // Closed between blocks and reopened for appending: a file replaced meanwhile gets the
    // later blocks, with their labels.
    Capture c;
    c.host->s.CaptureFileStaysOpen = false;
    const QString path = m_dir.filePath("reopened.txt");
    QVERIFY(c.file.start(path, false));
    QVERIFY(!c.file.CaptureStream->isOpen());
    QVERIFY(c.file.write("ab", QStringLiteral("Received 2 Bytes:"), false));
    QVERIFY(QFile::remove(path));
    QVERIFY(c.file.write("cd", QStringLiteral("Sent 2 Bytes:"), false));
    QVERIFY(!c.file.CaptureStream->isOpen());
    c.file.stop();
    QCOMPARE(fileText(path), QByteArray("\r\n-----> Sent 2 Bytes:\r\ncd"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_CaptureFile)
#include "tst_CaptureFile.moc"
