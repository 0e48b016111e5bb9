#include "terminal/receive/CaptureFile.h"

#include "terminal/receive/CaptureWriter.h"
#include "terminal/receive/SpecialCharacterStream.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include "files/NamedFile.h"

#include <QFileInfo>
#include <QTimer>
#include <fcntl.h>

CaptureFile::CaptureFile(std::unique_ptr<CaptureHost> host) : m_host(std::move(host)) {}

CaptureFile::~CaptureFile() = default;

std::unique_ptr<QFile> CaptureFile::open(const QString& path, bool append, QString* why)
{
    // A device (another port, a pty) takes the capture as it is written; it never becomes
    // the program's controlling terminal, and truncating leaves it alone.
    NamedFile named = NamedFile::open(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC),
                                      NamedFile::Regular | NamedFile::CharDevice);
    auto file = std::make_unique<QFile>();
    if (!named.isOpen() || !file->open(named.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (why)
            *why = named.isOpen() ? file->errorString() : named.reason();
        return nullptr;
    }
    named.release();
    return file;
}

CaptureOptions CaptureFile::options() const
{
    const CaptureSettings& s = m_host->captureSettings();
    CaptureOptions o;
    o.format = s.CaptureFormat;
    o.formatHexData = s.CaptureFormatHexData;
    o.hexBytesPerLine = m_host->hexBytesPerLine();
    o.timeStamp = s.CaptureTimeStamp;
    o.waitForTermination = s.CaptureWaitForTerminationString;
    o.termination = s.CaptureTerminationString;
    o.retainTermination = s.CaptureRetainTerminationString;
    o.maxHeld = qMax<qsizetype>(m_host->receiveSettings().RXBufferSize, 1 << 20);
    return o;
}

// Formats and writes one block; false when the file could not be written.
bool CaptureFile::put(const QByteArray& data, const QString& label, bool immediate, const CaptureOptions& o)
{
    const QByteArray stamp = o.timeStamp ? m_host->timeStamp() : QByteArray();
    // A stamped or terminated record is filtered on its own; a plain stream as a whole.
    const bool records = o.timeStamp || (o.waitForTermination && !o.termination.isEmpty());
    QByteArray out;
    if (o.format == CaptureWriter::Plain && records && !flushPlain())
        return false;
    if (o.format == CaptureWriter::Plain && !records) {
        // The label when one is due, then the stream's text written a piece of received
        // bytes at a time (one the stream takes at once): a few bytes may make many (256
        // dots), which never pile up, nor are copied on their way.
        constexpr qsizetype kPiece = SpecialCharacterStream::FeedPieceBytes;
        if (!append(CaptureWriter::format(QByteArray(), label, immediate, o, progress, stamp, {})))
            return false;
        progress.byteCount += quint64(data.size());
        for (qsizetype at = 0; at < data.size(); at += kPiece)
            if (!append(plainText(QByteArrayView(data).sliced(at, qMin(kPiece, data.size() - at)))))
                return false;
        m_plainText.release();
        return true;
    }
    out += CaptureWriter::format(data, label, immediate, o, progress, stamp, [this, records](const QByteArray& t) {
        return records ? SpecialCharacters::handle(t, m_host->plainOptions(), true) : plainText(t);
    });
    return append(out);
}

// Writes what the Plain filter holds as final and starts it afresh.
bool CaptureFile::flushPlain()
{
    if (m_plainIdle)
        m_plainIdle->stop();
    if (!m_plain)
        return true;
    QByteArray rest;
    m_plain->finish(rest);
    m_plain.reset();
    return !CaptureStream || append(rest);
}

// Appends formatted bytes to the file, reopened when it does not stay open.
bool CaptureFile::append(const QByteArray& out)
{
    const bool staysOpen = m_host->captureSettings().CaptureFileStaysOpen;
    if (!staysOpen || !CaptureStream->isOpen()) {
        auto reopened = open(path, true, &failure);
        if (!reopened)
            return false;
        CaptureStream = std::move(reopened);
    }
    const bool written = out.isEmpty() || CaptureStream->write(out) == out.size();
    if (!written)
        failure = CaptureStream->errorString();
    if (!staysOpen)
        CaptureStream->close();
    return written;
}

const QByteArray& CaptureFile::plainText(QByteArrayView data)
{
    const SpecialCharOptions o = m_host->plainOptions();
    QByteArray& out = m_plainText.emptied();
    if (m_plain && !(m_plain->options() == o)) {
        m_plain->finish(out);  // the options changed: what was held is final
        m_plain.reset();
    }
    if (!m_plain)
        m_plain.emplace(o, true);
    m_plain->feed(data, out);
    if (!m_plain->idle()) {
        // What the filter holds is final once the stream pauses.
        if (!m_plainIdle) {
            m_plainIdle = std::make_unique<QTimer>();
            m_plainIdle->setSingleShot(true);
            m_plainIdle->setInterval(PlainIdleMs);
            QObject::connect(m_plainIdle.get(), &QTimer::timeout, m_plainIdle.get(), [this] {
                if (!flushPlain()) {
                    stop();
                    m_host->writeFailed();
                }
            });
        }
        m_plainIdle->start();
    }
    return out;
}

bool CaptureFile::write(const QByteArray& input, const QString& label, bool atOnce)
{
    if (input.isEmpty())
        return true;
    const CaptureSettings& s = m_host->captureSettings();
    QByteArray data = input;
    QByteArray beforeLabel;  // bytes held back by the last call, written ahead of a new label
    bool stopAfter = false;
    if (!CaptureEnabled) {
        const qsizetype from = triggers.findStart(s.CaptureStartTriggerEnable ? s.CaptureStartTrigger : QByteArray(), data);
        if (from < 0)
            return true;
        data.remove(0, from);
        if (!m_host->startAutoCapture())
            return false;
        // What follows the start trigger is searched for the stop trigger like any later
        // read, so the outcome does not depend on where the reads split the stream.
    }
    if (CaptureEnabled) {
        const QByteArray carried = triggers.held();
        CaptureTriggers::StopCut cut = triggers.cutAtStop(s.CaptureStopTriggerEnable ? s.CaptureStopTrigger : QByteArray(), data);
        stopAfter = cut.found;
        if (!stopAfter && cut.write.isEmpty() && !data.isEmpty())
            return true;  // all of it may begin the stop trigger: the next call decides
        data = std::move(cut.write);
        if (!carried.isEmpty() && !label.isEmpty() && label != progress.lastLabel) {
            beforeLabel = data.left(carried.size());
            data.remove(0, beforeLabel.size());
        }
    }
    if (CaptureEnabled && CaptureStream) {
        const CaptureOptions o = options();
        bool written = beforeLabel.isEmpty() || put(beforeLabel, QString(), false, o);
        written = written && put(data, label, atOnce, o);
        if (!written) {
            stop();
            m_host->writeFailed();
            return true;
        }
    }
    if (stopAfter)
        stop();
    return true;
}

// Writes what the capture still holds back and closes its file.
void CaptureFile::finish()
{
    const QByteArray held = triggers.takeHeld();
    triggers.reset();
    if (!CaptureStream)
        return;
    if (!held.isEmpty())
        put(held, QString(), false, options());
    if (!progress.remainder.isEmpty()) {
        CaptureOptions o = options();
        o.waitForTermination = false;
        const QByteArray rest = std::exchange(progress.remainder, QByteArray());
        const quint64 count = progress.byteCount;
        put(rest, QString(), true, o);  // a failure here has been reported by the writer's caller
        progress.byteCount = count;
    }
    flushPlain();
    CaptureStream->close();
    CaptureStream.reset();
}

bool CaptureFile::start(const QString& file, bool append)
{
    if (file.isEmpty())
        return false;
    auto stream = open(file, append && QFileInfo::exists(file), &failure);
    if (!stream)
        return false;
    finish();
    m_plain.reset();
    CaptureStream = std::move(stream);
    path = file;
    if (!m_host->captureSettings().CaptureFileStaysOpen)
        CaptureStream->close();
    progress = CaptureProgress();
    CaptureEnabled = true;
    m_host->stateChanged(false);
    return true;
}

void CaptureFile::stop()
{
    if (CaptureStream) {
        finish();
        path.clear();
    }
    triggers.reset();
    CaptureEnabled = false;
    m_host->stateChanged(true);
}

void CaptureFile::pause()
{
    CaptureEnabled = false;
    m_host->stateChanged(false);
}

void CaptureFile::resume()
{
    CaptureEnabled = true;
    m_host->stateChanged(false);
}
