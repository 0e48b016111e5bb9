// Capture to a text file, the window's side: the host of its CaptureFile (terminal/receive/,
// which owns the file, the writer and the triggers), the capture commands that forward to
// it, the two capture dialogs and the automatic start from the settings.
#include "terminal/window/winTerm.h"

#include "formats/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/FileTypes.h"
#include "ui/MyMessageDialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Falls back to format 0 while no application preferences exist, so a time stamp can still be made
// without them.
int captureDateTimeFormat()
{
    const AppPrefs* app = AppPrefs::current();
    return app ? int(app->Pref_DateTimeFormat) : 0;
}

// Needs the application's services to show anything: while there are none, the message is dropped
// silently and the caller carries on.
void captureError(const QString& title, const QString& message, const QString& explanation)
{
    if (AppServices* app = AppServices::current())
        app->ErrorMessage(title, message, explanation, nullptr, false, 3);
}

// "YYYY-MM-DD HH-MM-SS-mmm": the date and time of now, and three digits of the
// microsecond counter's milliseconds, so two starts within a second differ.
QString captureNameStamp()
{
    const QString date = seams().clock().now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // Microseconds become milliseconds, then the remainder within a second: a counter of 12345678
    // gives 12345, then 345. The counter isn't tied to the wall clock, so these digits tell names
    // apart but aren't the fraction of the second before them. qAbs keeps a negative counter from
    // putting a minus sign in the name.
    const qint64 ms = qAbs((seams().clock().microseconds() / 1000) % 1000);
    // Padded to three digits, so 7 becomes "007" and the stamp keeps one length.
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

// The window's own last folder wins over the application's. With neither, the result is empty and
// the dialog is given no folder.
QString captureStartFolder(const winTerm& w)
{
    if (!w.LastCaptureFolder.isEmpty())
        return w.LastCaptureFolder;
    const AppPrefs* app = AppPrefs::current();
    return app ? app->LastCaptureFolder : QString();
}

// Stores the folder in the window and in the preferences, so a window that has no folder of its
// own yet starts its dialogs there too.
void captureRememberFolder(winTerm& w, const QString& file)
{
    w.LastCaptureFolder = QFileInfo(file).absolutePath();
    if (AppPrefs* app = AppPrefs::current())
        app->LastCaptureFolder = w.LastCaptureFolder;
}

// The capture file's way back to its window. It holds a plain reference, so the window must
// outlive the capture file that owns this host.
class WinTermCaptureHost final : public CaptureHost {
public:
    explicit WinTermCaptureHost(winTerm& w) : m_w(w) {}

    const TerminalSettings& settings() const override { return m_w.settings(); }
    int hexBytesPerLine() const override { return m_w.views().HexBytesPerLine; }
    QByteArray plainText(const QByteArray& data) override { return m_w.SpecialCharacterHandling(data, true); }
    QByteArray timeStamp() override
    {
        // The leading :: reaches the free function; without it the name would find this member,
        // which takes no arguments.
        return ::timeStamp(m_w.settings().CaptureTimeStampFormat, captureDateTimeFormat()).toLatin1();
    }
    // Tells whether the window still exists afterwards, not whether a capture began: the automatic
    // start can show dialogs, and the window may be destroyed while one is open. On false the
    // caller must not touch the window again.
    bool startAutoCapture() override
    {
        QPointer<winTerm> self(&m_w);
        m_w.StartAutoCapture(false);
        return bool(self);
    }
    void writeFailed() override
    {
        if (m_w.ScriptIsRunning)
            return;
        // Shown from the event loop: the writer may run inside the intake or a send.
        const QString title = QStringLiteral("Capture to Text File (%1)").arg(m_w.WindowTitle());
        // The title is built now and copied into the lambda, which therefore uses nothing of the
        // window. With the window as context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, &m_w, [title] {
            captureError(title, QStringLiteral("An error occured."),
                         QStringLiteral("The capture data could not be written. Capturing will be stopped."));
        });
    }
    void stateChanged(bool stopped) override
    {
        // Only a stop puts the menu item's text back to "Start..."; the buttons are updated on
        // every change of state.
        if (stopped)
            if (QAction* start = m_w.CapturetoTextfileStart())
                start->setText(QStringLiteral("Start..."));
        m_w.UpdateCaptureButtons();
    }

private:
    winTerm& m_w;
};

} // namespace

std::unique_ptr<::CaptureFile> winTerm::makeCaptureFile(winTerm& w)
{
    return std::make_unique<::CaptureFile>(std::make_unique<WinTermCaptureHost>(w));
}

void winTerm::Capture(const QByteArray& input, const QString& label, bool atOnce)
{
    m_capture->write(input, label, atOnce);
}

// ---- the capture file ----

bool winTerm::StartCapture(const QString& file, bool append)
{
    // An empty name is refused without a message, and a running capture isn't touched.
    if (file.isEmpty())
        return false;
    if (m_capture->start(file, append))
        return true;
    // The capture that was running, if any, goes on untouched.
    if (!ScriptIsRunning) {
        const QString title =
            QStringLiteral("%1 (%2)")
                .arg(append ? QStringLiteral("Append to Text File") : QStringLiteral("Capture to Text File"), WindowTitle());
        captureError(title, QStringLiteral("An error occured."),
                     append ? QStringLiteral("The capture file could not be opened.")
                            : QStringLiteral("The capture file could not be created."));
    }
    return false;
}

void winTerm::StopCapture()
{
    m_capture->stop();
}

void winTerm::PauseCapture()
{
    m_capture->pause();
}

void winTerm::ResumeCapture()
{
    m_capture->resume();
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
    // The window can be destroyed while the dialog is open, so self is tested before any member is
    // used. An empty result means that nothing was chosen.
    const QString chosen = seams().prompter().saveFile(r);
    if (!self || chosen.isEmpty())
        return;
    // Remembered before the start is tried, so the folder is kept even when the file can't be
    // created.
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
    // Appending keeps what the chosen file already holds; otherwise this runs like DoStartCapture.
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
        // Split at the last dot: "log.2.csv" gives base "log.2" and extension "csv", while "log"
        // keeps the extension "txt".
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
            // Taken whole, without the split above, so "log" stays "log" here. The fixed name
            // makes each automatic start continue the same file.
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
                // The pressed button is recognised by its address within this dialog object, so
                // ask must still exist here. Choosing to enter a name opens the options and starts
                // no capture.
                if (pressed == &ask.ActionButton) {
                    LastPrefTab = 4;
                    DoOptions(false);
                    return;
                }
            }
        }
    } else {
        // A new file for each start, such as "log 2031-02-03 10-20-30-045.txt" for the setting
        // "log.txt".
        name = base + QLatin1Char(' ') + captureNameStamp() + QLatin1Char('.') + extension;
        if (settings().CaptureAskForFilename && createCaptureFilenameDialog) {
            // Preset with the generated name, which therefore stands unless the dialog stores
            // another one.
            CustomCaptureName = name;
            if (QPointer<QWidget> dialog = createCaptureFilenameDialog(this)) {
                ShowLocalModalWindow(dialog, true);
                if (dialog)
                    dialog->deleteLater();
                if (!self)
                    return;
            }
            // Read only after self was tested. A window that began closing during the dialog must
            // not open a new capture file.
            if (isClosing)
                return;
            // A name left empty falls back to the generated one.
            if (!CustomCaptureName.isEmpty())
                name = CustomCaptureName;
        }
    }
    // The name may come from the settings or the dialog. One such as "sub/log.txt" would lead out
    // of the chosen folder, and an absolute path would replace it altogether in filePath.
    if (!captureIsBareName(name)) {
        captureError(QStringLiteral("Quillmar - Warning (%1)").arg(WindowTitle()),
                     QStringLiteral("File Capture could not be auto started."),
                     QStringLiteral("Check the specified path and ensure it is not write protected."));
        return;
    }
    StartCapture(QDir(folder).filePath(name), settings().CaptureAutoAppend);
}
