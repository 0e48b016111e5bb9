// CaptureFile: a terminal window's capture to a text file: the open file, the writer that
// appends received and sent blocks in the chosen format (CaptureWriter), the start and stop
// triggers with what they carry from one call to the next (CaptureTriggers), start, stop,
// pause and resume. The window's TerminalCapture owns one; what it cannot do itself (start
// the automatic capture when a start trigger arrives, tell the user, update the buttons,
// the Plain format's character filter) goes through CaptureHost.
//
//   capture.start(path, append);           // false: not opened, a running capture goes on
//   capture.write(chunk, label, atOnce);   // every received or sent block
//   capture.stop();                        // writes what is held back, closes the file
//
// No capture: no file, stream null, CaptureEnabled false; capturing: both set and
// CaptureEnabled true; paused: both set and CaptureEnabled false.
//
// A capture file is opened without blocking (a FIFO without reader or a terminal device
// fails instead of hanging) and must be a regular file or a character device. Each write
// puts its bytes into the file with one unbuffered write, so a failure (disk full) is seen
// at once: the capture stops and the host is told. Text held back for a termination string,
// because it may begin the stop trigger, or by the Plain format's filter (an unfinished
// escape sequence or overwrite), is written when the capture stops or is replaced, never
// dropped.
#pragma once

#include "platform/ScratchBytes.h"
#include "terminal/receive/CaptureOptions.h"
#include "terminal/receive/CaptureTriggers.h"
#include "terminal/receive/SpecialCharacterStream.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

class QTimer;
struct CaptureSettings;
struct ReceiveSettings;

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual const CaptureSettings& captureSettings() const = 0;
    virtual const ReceiveSettings& receiveSettings() const = 0;  // the buffer's size bounds what is held
    virtual int hexBytesPerLine() const = 0;
    // The options of the Plain format's special-character filter.
    virtual SpecialCharOptions plainOptions() const = 0;
    // The text of a capture time stamp made now.
    virtual QByteArray timeStamp() = 0;
    // A start trigger arrived: start the automatic capture (it may ask for a file name).
    // False when the window went away meanwhile.
    virtual bool startAutoCapture() = 0;
    // A write failed; the capture has been stopped.
    virtual void writeFailed() = 0;
    // Started, stopped, paused or resumed.
    virtual void stateChanged(bool stopped) = 0;
};

class CaptureFile {
public:
    explicit CaptureFile(std::unique_ptr<CaptureHost> host);
    ~CaptureFile();

    // Opens path for writing (appending when asked and it exists), without blocking; null
    // when it cannot be opened or is neither a regular file nor a character device, and
    // why (when given) says why.
    static std::unique_ptr<QFile> open(const QString& path, bool append, QString* why = nullptr);

    // Starts capturing to path, finishing a running capture first. False when the file
    // cannot be opened: the running capture, if any, goes on untouched.
    bool start(const QString& path, bool append);
    void stop();
    void pause();
    void resume();
    // Writes one block (with the triggers, the format and its label). A block that starts
    // the automatic capture calls the host, which may run a nested event loop: when the
    // window went away, this returns false at once.
    bool write(const QByteArray& data, const QString& label, bool atOnce);

    bool isOpen() const { return CaptureStream != nullptr; }
    static constexpr int PlainIdleMs = 1000;
    bool isRunning() const { return CaptureStream && CaptureEnabled; }

    std::unique_ptr<QFile> CaptureStream;
    bool CaptureEnabled = false;
    QString path;                        // empty: none
    QString failure;                     // why the last start or write failed
    CaptureProgress progress;            // held-back text, hex column, last label, bytes written
    CaptureTriggers triggers;
    // What the capture dialogs remember and hand over.
    QString LastCaptureFolder;
    QString CustomCaptureName;

private:
    CaptureOptions options() const;
    bool put(const QByteArray& data, const QString& label, bool immediate, const CaptureOptions& o);
    bool append(const QByteArray& out);
    // The Plain format's text of the bytes, valid until the next call.
    const QByteArray& plainText(QByteArrayView data);
    bool flushPlain();
    void finish();

    std::unique_ptr<CaptureHost> m_host;
    // The Plain format filters the stream as a whole, whatever the reads: what a later byte
    // may still change waits here and is written at the stop or once the stream has paused
    // for PlainIdleMs. Stamped or terminated records are filtered each on its own.
    std::optional<SpecialCharacterStream> m_plain;
    ScratchBytes m_plainText;  // a piece's text, written before the next piece is made
    std::unique_ptr<QTimer> m_plainIdle;
};
