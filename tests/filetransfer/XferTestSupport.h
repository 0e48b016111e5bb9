// Shared pieces of the file-transfer tests: a transfer engine on one end of a pty pair
// (or on a TCP connection), lrzsz's sx/rx/sb/rb on the other end, test files of given
// sizes and the comparison of received files.
#pragma once

#include "PtyPair.h"
#include "TestProgress.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "filetransfer/XferBlocks.h"
#include "filetransfer/XferLink.h"
#include "filetransfer/multiModem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace XferTest {

// Short waits: a test transfer that stalls fails in seconds, not minutes.
inline XferTiming quickTiming()
{
    XferTiming t;
    t.timeoutMs = 3000;
    t.shortReadMs = 1000;
    t.purgeQuietMs = 200;
    t.purgeLimitMs = 3000;
    t.abortGapMs = 20;
    return t;
}

inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(gen.bounded(256));
    return bytes;
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// XMODEM carries no length: the receiver keeps the fill (0x1A) of the last block.
inline bool isPaddedCopy(const QByteArray& received, const QByteArray& original, int block)
{
    if (!received.startsWith(original) || received.size() % 128 != 0)
        return false;
    const QByteArray fill = received.mid(original.size());
    return fill.size() < std::max(block, 128) + (original.isEmpty() ? 1 : 0) &&
           fill.count(char(0x1A)) == fill.size();
}

// The program's connection on a pty (serial) with an engine over it; records every status
// record the engine posts.
struct Engine {
    DataConnection connection;
    std::shared_ptr<multiModem> xm;
    QList<QVariantMap> records;
    int batches = 0;

    bool openSerial(const QString& device)
    {
        connection.usePortName(device);
        connection.Device = device;
        connection.Settings.baud = 115200;
        try {
            connection.Connect();
        } catch (...) {
            return false;
        }
        return connection.IsSerialOpen();
    }

    // A TCP server on 127.0.0.1 that takes one client.
    bool listenTcp(quint16 port)
    {
        connection.usePortName(QStringLiteral("TCPSERVER:%1").arg(port));
        connection.Connect();
        return connection.transport().awaitingPeer() || connection.transport().isOpen();
    }

    multiModem& make(int mode, int retry = 16, const XferTiming& timing = quickTiming())
    {
        xm = multiModem::create(std::make_unique<TransportLink>(&connection.transport()), mode, retry, timing);
        xm->setUpdateHandler([this](multiModem*, const QList<QVariantMap>& batch) {
            records += batch;
            ++batches;
        });
        return *xm;
    }

    bool finalRecordIn() const
    {
        if (records.isEmpty() || !records.constLast().contains(QStringLiteral("Mode")))
            return false;
        const qint64 status = records.constLast().value(QStringLiteral("Status")).toLongLong();
        return status != -2 && status != -3;
    }

    // Runs the event loop until `until` holds; false once neither a record nor a log line
    // has come for stallMs (a transfer posts its counts as it goes, and logs each retry of
    // its own time-outs).
    template <class Until>
    bool waitUntil(Until until, int stallMs = kProgressStallMs)
    {
        return xm && waitOnProgress(until, [this] { return std::make_pair(records.size(), xm->Log.size()); }, stallMs);
    }

    // Until the transfer has ended and its last records are in.
    bool waitDone(int stallMs = kProgressStallMs)
    {
        return waitUntil([this] { return !xm->isRunning() && finalRecordIn(); }, stallMs);
    }

    qint64 total(const QString& key) const
    {
        qint64 sum = 0;
        for (const QVariantMap& r : records)
            sum += r.value(key).toLongLong();
        return sum;
    }

    QString log() const { return xm ? xm->Log.join(QLatin1Char('\n')) : QString(); }
};

inline QString shellQuote(const QString& text)
{
    return "'" + QString(text).replace("'", "'\\''") + "'";
}

// One of lrzsz's programs on the far end of a pty. A second socat joins the pty to the
// program's standard input and output: on a tty the programs flush their output queue just
// after their last acknowledgement, which a pty loses when the reader is late.
struct Lrzsz {
    QProcess process;
    QTemporaryDir scratch;
    QString name;
    int hold = -1;

    void start(const QString& program, const QStringList& args, const QString& device, const QString& workDir)
    {
        // The test holds the pty open too (reading nothing), so no byte is lost when the
        // bridge closes it.
        hold = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        startOn("FILE:" + device + ",raw,echo=0", program, args, workDir);
    }

    // The same on any socat address (a TCP connection, say).
    void startOn(const QString& address, const QString& program, const QStringList& args, const QString& workDir)
    {
        name = program;
        QStringList words{program};
        words += args;
        for (QString& w : words)
            w = shellQuote(w);
        const QString script = scratch.filePath("run.sh");
        QFile f(script);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("cd %1 || exit 99\n%2\necho $? > %3\n")
                        .arg(shellQuote(workDir), words.join(' '), shellQuote(scratch.filePath("rc")))
                        .toUtf8());
        f.close();
        process.start("socat", {"-t", "0.1", address, "EXEC:/bin/sh " + script});
    }

    // Until the bridge ends, with its program (waitOnChild in TestProgress.h).
    bool waitFinished(ChildBound bound = {})
    {
        return waitOnChild(process.processId(), QStringLiteral("the end of the bridge to ") + name,
                           [this] { return process.state() == QProcess::NotRunning; }, bound);
    }

    // The program's exit code; -1 while unknown.
    int exitCode() const
    {
        QFile f(scratch.filePath("rc"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : -1;
    }
    bool succeeded() const { return exitCode() == 0; }
    QByteArray errors() { return process.readAllStandardError(); }

    ~Lrzsz()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();  // socat ends its program too
            if (!process.waitForFinished(2000)) {
                process.kill();
                process.waitForFinished(2000);
            }
        }
        if (hold >= 0)
            ::close(hold);
    }
};

// A peer scripted by the test on the other pty: it writes what the test gives it and
// collects what the engine sends.
struct ScriptedPeer {
    QSerialPort port;
    QByteArray received;  // not yet taken
    qint64 receivedTotal = 0;
    qint64 sentTotal = 0;

    bool open(const QString& device)
    {
        port.setPortName(device);
        if (!port.open(QIODevice::ReadWrite))
            return false;
        QObject::connect(&port, &QSerialPort::readyRead, &port, [this] {
            const QByteArray bytes = port.readAll();
            received += bytes;
            receivedTotal += bytes.size();
        });
        return true;
    }
    void send(const QByteArray& bytes)
    {
        port.write(bytes);
        port.flush();
        sentTotal += bytes.size();
    }
    // Waits until `bytes` are the next ones received, and takes them.
    bool expect(const QByteArray& bytes, int timeoutMs = 5000)
    {
        if (!QTest::qWaitFor([&] { return received.size() >= bytes.size(); }, timeoutMs))
            return false;
        if (!received.startsWith(bytes))
            return false;
        received.remove(0, bytes.size());
        return true;
    }
    // Waits for `count` bytes and takes them.
    QByteArray take(qsizetype count, int timeoutMs = 5000)
    {
        (void)QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
        const QByteArray out = received.left(count);
        received.remove(0, out.size());
        return out;
    }
};

// A whole block as a sender puts it on the line.
inline QByteArray block(quint8 number, QByteArray data, bool crc = true, int size = 128)
{
    XferBlocks::pad(data, size, char(XferBlocks::SUB));
    return XferBlocks::makeSendHeader(size, number) + data + XferBlocks::makeSendChecksum(crc, data);
}

inline QByteArray block0(const QByteArray& text)
{
    QByteArray data = text;
    XferBlocks::pad(data, 128, '\0');
    return XferBlocks::makeSendHeader(128, 0) + data + XferBlocks::makeSendChecksum(true, data);
}

inline QByteArray bytes(std::initializer_list<quint8> list)
{
    QByteArray out;
    for (quint8 b : list)
        out.append(char(b));
    return out;
}

} // namespace XferTest
