// Capture to a text file: the writer that appends received and sent data (with its start
// and stop triggers), opening and closing the capture file, pausing and resuming, the two
// capture dialogs and the automatic start from the settings.
//
// A capture file is opened without blocking (a FIFO without reader or a terminal device
// fails instead of hanging) and must be a regular file or a character device. Each call
// of the writer puts its bytes into the file with one unbuffered write, so a failure (disk
// full) is seen at once: the capture stops and the user is told, while the rest of the
// receive pipeline goes on. Text held back for a termination string, or because it may
// begin the stop trigger, is written when the capture stops or is replaced, never dropped.
// The triggers are found also where a read splits them (CaptureTriggers).
#include "terminal/window/winTerm.h"

#include "formats/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "prefs/FileTypes.h"
#include "terminal/receive/CaptureTriggers.h"
#include "terminal/receive/CaptureWriter.h"
#include "ui/MyMessageDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<QFile> captureOpenFile(const QString& path, bool append)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return nullptr;
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(native.constData(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

int captureDateTimeFormat()
{
    const AppContext* app = AppContext::current();
    return app ? int(app->Pref_DateTimeFormat) : 0;
}

void captureError(const QString& title, const QString& message, const QString& explanation)
{
    if (AppContext* app = AppContext::current())
        app->ErrorMessage(title, message, explanation, nullptr, false, 3);
}

// "YYYY-MM-DD HH-MM-SS-mmm": the date and time of now, and three digits of the
// microsecond counter's milliseconds, so two starts within a second differ.
QString captureNameStamp()
{
    const QString date = seams().clock().now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const qint64 ms = qAbs((seams().clock().microseconds() / 1000) % 1000);
    return date + QLatin1Char('-') + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
}

// A file name, not a path: no separator, not "." or "..".
bool captureIsBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

QString captureDialogFilter()
{
    return fileDialogFilter({TextTypes::TextPlainSave(), TextTypes::SpecialAny()});
}

QString captureStartFolder(const winTerm& w)
{
    if (!w.LastCaptureFolder.isEmpty())
        return w.LastCaptureFolder;
    const AppContext* app = AppContext::current();
    return app ? app->LastCaptureFolder : QString();
}

void captureRememberFolder(winTerm& w, const QString& file)
{
    w.LastCaptureFolder = QFileInfo(file).absolutePath();
    if (AppContext* app = AppContext::current())
        app->LastCaptureFolder = w.LastCaptureFolder;
}

} // namespace

// ---- the writer ----

static CaptureOptions captureOptionsOf(const winTerm& w)
{
    CaptureOptions o;
    o.format = w.settings().CaptureFormat;
    o.formatHexData = w.settings().CaptureFormatHexData;
    o.hexBytesPerLine = w.HexBytesPerLine;
    o.timeStamp = w.settings().CaptureTimeStamp;
    o.waitForTermination = w.settings().CaptureWaitForTerminationString;
    o.termination = w.settings().CaptureTerminationString;
    o.retainTermination = w.settings().CaptureRetainTerminationString;
    o.maxHeld = qMax<qsizetype>(w.settings().RXBufferSize, 1 << 20);
    return o;
}

// Formats and writes one block; false when the file could not be written.
static bool captureWrite(winTerm& w, const QByteArray& data, const QString& label, bool immediate,
                         const CaptureOptions& o)
{
    if (!w.settings().CaptureFileStaysOpen || !w.CaptureStream->isOpen()) {
        auto reopened = captureOpenFile(w.CaptureFile, true);
        if (!reopened)
            return false;
        w.CaptureStream = std::move(reopened);
    }
    CaptureProgress p{w.CaptureRemainder, w.HexByteCount, w.LastCaptureLabel, w.ByteCount};
    const QByteArray stamp = o.timeStamp ? timeStamp(w.settings().CaptureTimeStampFormat, captureDateTimeFormat()).toLatin1()
                                         : QByteArray();
    const QByteArray out = CaptureWriter::format(
        data, label, immediate, o, p, stamp,
        [&w](const QByteArray& t) { return w.SpecialCharacterHandling(t, true); });
    w.CaptureRemainder = p.remainder;
    w.HexByteCount = p.hexByteCount;
    w.LastCaptureLabel = p.lastLabel;
    w.ByteCount = p.byteCount;
    const bool written = out.isEmpty() || w.CaptureStream->write(out) == out.size();
    if (!w.settings().CaptureFileStaysOpen)
        w.CaptureStream->close();
    return written;
}

void winTerm::Capture(const QByteArray& input, const QString& label, bool atOnce)
{
    if (input.isEmpty())
        return;
    QByteArray data = input;
    QByteArray beforeLabel;  // bytes held back by the last call, written ahead of a new label
    bool stopAfter = false;
    if (!CaptureEnabled) {
        const qsizetype from =
            captureTriggers.findStart(settings().CaptureStartTriggerEnable ? settings().CaptureStartTrigger : QByteArray(), data);
        if (from < 0)
            return;
        data = data.mid(from);
        QPointer<winTerm> self(this);
        StartAutoCapture(false);
        if (!self)
            return;
        // What follows the start trigger is searched for the stop trigger like any later
        // read, so the outcome does not depend on where the reads split the stream.
    }
    if (CaptureEnabled) {
        const QByteArray carried = captureTriggers.held();
        CaptureTriggers::StopCut cut =
            captureTriggers.cutAtStop(settings().CaptureStopTriggerEnable ? settings().CaptureStopTrigger : QByteArray(), data);
        stopAfter = cut.found;
        if (!stopAfter && cut.write.isEmpty() && !data.isEmpty())
            return;  // all of it may begin the stop trigger: the next call decides
        data = std::move(cut.write);
        if (!carried.isEmpty() && !label.isEmpty() && label != LastCaptureLabel) {
            beforeLabel = data.left(carried.size());
            data.remove(0, beforeLabel.size());
        }
    }
    if (CaptureEnabled && CaptureStream) {
        const CaptureOptions o = captureOptionsOf(*this);
        bool written = beforeLabel.isEmpty() || captureWrite(*this, beforeLabel, QString(), false, o);
        written = written && captureWrite(*this, data, label, atOnce, o);
        if (!written) {
            StopCapture();
            if (!ScriptIsRunning) {
                // Shown from the event loop: the writer may run inside the intake or a send.
                const QString title = QStringLiteral("Capture to Text File (%1)").arg(WindowTitle());
                QTimer::singleShot(0, this, [title] {
                    captureError(title, QStringLiteral("An error occured."),
                                 QStringLiteral("The capture data could not be written. Capturing will be stopped."));
                });
            }
        }
    }
    if (stopAfter)
        StopCapture();
}

// ---- the capture file ----

// Writes what the capture still holds back and closes its file.
static void captureFinish(winTerm& w)
{
    const QByteArray held = w.captureTriggers.takeHeld();
    w.captureTriggers.reset();
    if (!w.CaptureStream)
        return;
    if (!held.isEmpty())
        captureWrite(w, held, QString(), false, captureOptionsOf(w));
    if (!w.CaptureRemainder.isEmpty()) {
        CaptureOptions o = captureOptionsOf(w);
        o.waitForTermination = false;
        const QByteArray held = std::exchange(w.CaptureRemainder, QByteArray());
        const quint64 count = w.ByteCount;
        captureWrite(w, held, QString(), true, o);  // a failure here has been reported by the writer's caller
        w.ByteCount = count;
    }
    w.CaptureStream->close();
    w.CaptureStream.reset();
}

bool winTerm::StartCapture(const QString& file, bool append)
{
    if (file.isEmpty())
        return false;
    auto stream = captureOpenFile(file, append && QFileInfo::exists(file));
    if (!stream) {
        // The capture that was running, if any, goes on untouched.
        if (!ScriptIsRunning) {
            const QString title =
                QStringLiteral("%1 (%2)")
                    .arg(append ? QStringLiteral("Append to Text File") : QStringLiteral("Capture to Text File"),
                         WindowTitle());
            captureError(title, QStringLiteral("An error occured."),
                         append ? QStringLiteral("The capture file could not be opened.")
                                : QStringLiteral("The capture file could not be created."));
        }
        return false;
    }
    captureFinish(*this);
    CaptureStream = std::move(stream);
    CaptureFile = file;
    if (!settings().CaptureFileStaysOpen)
        CaptureStream->close();
    ByteCount = 0;
    HexByteCount = 0;
    CaptureRemainder.clear();
    LastCaptureLabel.clear();
    CaptureEnabled = true;
    UpdateCaptureButtons();
    return true;
}

void winTerm::StopCapture()
{
    if (CaptureStream) {
        captureFinish(*this);
        CaptureFile.clear();
    }
    captureTriggers.reset();
    CaptureEnabled = false;
    if (QAction* start = CapturetoTextfileStart())
        start->setText(QStringLiteral("Start..."));
    UpdateCaptureButtons();
}

void winTerm::PauseCapture()
{
    CaptureEnabled = false;
    UpdateCaptureButtons();
}

void winTerm::ResumeCapture()
{
    CaptureEnabled = true;
    UpdateCaptureButtons();
}

void winTerm::DoStartCapture()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Capture to Text File");
    r.directory = captureStartFolder(*this);
    r.suggestedName = QStringLiteral("Quillmar Capture (%1) %2.txt").arg(WindowTitle(), captureNameStamp());
    r.filter = captureDialogFilter();
    r.parent = this;
    QPointer<winTerm> self(this);
    const QString chosen = seams().prompter().saveFile(r);
    if (!self || chosen.isEmpty())
        return;
    captureRememberFolder(*this, chosen);
    StartCapture(chosen, false);
}

void winTerm::DoAppendCapture()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Select Capture File");
    r.directory = captureStartFolder(*this);
    r.filter = captureDialogFilter();
    r.parent = this;
    QPointer<winTerm> self(this);
    const QString chosen = seams().prompter().openFile(r);
    if (!self || chosen.isEmpty())
        return;
    captureRememberFolder(*this, chosen);
    StartCapture(chosen, true);
}

// ---- automatic start ----

void winTerm::StartAutoCapture(bool defaultSettings)
{
    // The program's own folder is not writable here: without a usable CapturePath the
    // capture goes to the documents folder, as after a settings reset.
    QString folder = settings().CapturePath;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
    }
    QString base;
    QString extension = QStringLiteral("txt");
    if (!settings().CaptureAutoFilename.isEmpty()) {
        const qsizetype dot = settings().CaptureAutoFilename.lastIndexOf(u'.');
        base = dot < 0 ? settings().CaptureAutoFilename : settings().CaptureAutoFilename.left(dot);
        if (dot >= 0)
            extension = settings().CaptureAutoFilename.mid(dot + 1);
    } else if (defaultSettings || Document.isEmpty()) {
        base = QStringLiteral("Quillmar Capture (Default)");
    } else {
        base = QStringLiteral("Quillmar Capture (%1)").arg(QFileInfo(Document).fileName());
    }

    QPointer<winTerm> self(this);
    QString name;
    if (settings().CaptureAutoAppend) {
        if (!settings().CaptureAutoFilename.isEmpty()) {
            name = settings().CaptureAutoFilename;
        } else {
            name = base + QLatin1Char('.') + extension;
            if (!ScriptIsRunning) {
                MyMessageDialog ask;
                ask.Icon = Prompter::Icon::Question;
                ask.Message = QStringLiteral("No auto capture file name has been specified.");
                ask.Explanation = QStringLiteral(
                    "Do you wish to abort the capture and specify a file name in the options, or proceed with the "
                    "capture using the default file name?");
                ask.ActionButton = {QStringLiteral("Enter File name..."), true, true};
                ask.AlternateActionButton = {QStringLiteral("Start capture and use default"), true, false};
                ask.CancelButton.Visible = false;
                const MyMessageDialog::Button* pressed = ask.ShowModal();
                if (!self)
                    return;
                if (pressed == &ask.ActionButton) {
                    LastPrefTab = 4;
                    DoOptions(false);
                    return;
                }
            }
        }
    } else {
        name = base + QLatin1Char(' ') + captureNameStamp() + QLatin1Char('.') + extension;
        if (settings().CaptureAskForFilename && createCaptureFilenameDialog) {
            CustomCaptureName = name;
            if (QPointer<QWidget> dialog = createCaptureFilenameDialog(this)) {
                ShowLocalModalWindow(dialog, true);
                if (dialog)
                    dialog->deleteLater();
                if (!self)
                    return;
            }
            if (isClosing)
                return;
            if (!CustomCaptureName.isEmpty())
                name = CustomCaptureName;
        }
    }
    if (!captureIsBareName(name)) {
        captureError(QStringLiteral("Quillmar - Warning (%1)").arg(WindowTitle()),
                     QStringLiteral("File Capture could not be auto started."),
                     QStringLiteral("Check the specified path and ensure it is not write protected."));
        return;
    }
    StartCapture(QDir(folder).filePath(name), settings().CaptureAutoAppend);
}
