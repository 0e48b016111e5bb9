#include "terminal/receive/TerminalCapture.h"

#include "files/FileError.h"
#include "formats/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/FileTypes.h"
#include "terminal/settings/CaptureSettings.h"
#include "ui/MyMessageDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

// Modal within `window` when given (other work started the capture), else for the whole
// application. Within: the box ErrorMessage shows, without the line it adds to a terminal's
// error log.
void captureError(AppServices* services, QWidget* window, const QString& title, const QString& message,
                  const QString& explanation)
{
    if (!services)
        return;
    if (!window) {
        services->ErrorMessage(title, message, explanation, nullptr, false, 3);
        return;
    }
    MyMessageDialog d;
    d.Icon = Prompter::Icon::Stop;
    d.Title = title;
    d.Message = message;
    d.Explanation = explanation;
    d.ShowModalWithin(window);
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

} // namespace

// What the capture file asks of its owner: the window's parts through the host, the rest
// (time stamps, a start trigger, a failed write) here.
class TerminalCapture::FileHost final : public CaptureHost {
public:
    explicit FileHost(TerminalCapture& owner) : m_owner(owner) {}

    const CaptureSettings& captureSettings() const override { return m_owner.m_host->captureSettings(); }
    const ReceiveSettings& receiveSettings() const override { return m_owner.m_host->receiveSettings(); }
    int hexBytesPerLine() const override { return m_owner.m_host->hexBytesPerLine(); }
    SpecialCharOptions plainOptions() const override { return m_owner.m_host->plainOptions(); }
    QByteArray timeStamp() override
    {
        const AppPrefs* prefs = m_owner.m_prefs;
        return ::timeStamp(captureSettings().CaptureTimeStampFormat, prefs ? int(prefs->Pref_DateTimeFormat) : 0).toLatin1();
    }
    bool startAutoCapture() override
    {
        // The start may ask (a nested loop): this object may be gone afterwards.
        QPointer<QWidget> window(m_owner.m_host->window());
        m_owner.startAuto(false);
        return bool(window);
    }
    void writeFailed() override
    {
        if (m_owner.m_host->scriptIsRunning())
            return;
        // Shown from the event loop: the writer may run inside the intake or a send.
        const QString title = QStringLiteral("Capture to Text File (%1)").arg(m_owner.m_host->windowName());
        const QString explanation = withReasonLine(
            QStringLiteral("The capture data could not be written. Capturing will be stopped."), m_owner.m_file->failure);
        // The window is the timer's context: alive when the message shows. A write fails
        // while data comes, whoever started the capture: the message is modal within it.
        QWidget* window = m_owner.m_host->window();
        QTimer::singleShot(0, window, [title, explanation, services = m_owner.m_services, window] {
            captureError(services, window, title, QStringLiteral("An error occured."), explanation);
        });
    }
    void stateChanged(bool stopped) override { m_owner.m_host->stateChanged(stopped); }

private:
    TerminalCapture& m_owner;
};

TerminalCapture::TerminalCapture(std::unique_ptr<TerminalCaptureHost> host, AppPrefs* prefs, AppServices* services)
    : m_host(std::move(host)), m_prefs(prefs), m_services(services), m_file(std::make_unique<CaptureFile>(std::make_unique<FileHost>(*this)))
{
}

TerminalCapture::~TerminalCapture() = default;

// The date and time of now, and three digits of the microsecond counter's milliseconds, so
// two starts within a second differ.
QString TerminalCapture::nameStamp()
{
    const QString date = seams().clock().now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const qint64 ms = qAbs((seams().clock().microseconds() / 1000) % 1000);
    return date + QLatin1Char('-') + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
}

QString TerminalCapture::startFolder() const
{
    if (!m_file->LastCaptureFolder.isEmpty())
        return m_file->LastCaptureFolder;
    return m_prefs ? m_prefs->LastCaptureFolder : QString();
}

void TerminalCapture::rememberFolder(const QString& file)
{
    m_file->LastCaptureFolder = QFileInfo(file).absolutePath();
    if (m_prefs)
        m_prefs->LastCaptureFolder = m_file->LastCaptureFolder;
}

bool TerminalCapture::start(const QString& path, bool append)
{
    return startReporting(path, append, !Prompter::answeringUser());
}

bool TerminalCapture::startReporting(const QString& path, bool append, bool within)
{
    if (path.isEmpty())
        return false;
    m_beforeChange();
    if (m_file->start(path, append))
        return true;
    // The capture that was running, if any, goes on untouched.
    if (!m_host->scriptIsRunning()) {
        const QString title =
            QStringLiteral("%1 (%2)")
                .arg(append ? QStringLiteral("Append to Text File") : QStringLiteral("Capture to Text File"),
                     m_host->windowName());
        captureError(m_services, within ? m_host->window() : nullptr, title, QStringLiteral("An error occured."),
                     withReasonLine(append ? QStringLiteral("The capture file could not be opened.")
                                           : QStringLiteral("The capture file could not be created."),
                                    m_file->failure));
    }
    return false;
}

void TerminalCapture::chooseAndStart()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Capture to Text File");
    r.prompt = QStringLiteral("Select a filename and destination for the capture data");
    r.directory = startFolder();
    r.suggestedName = QStringLiteral("Quillmar Capture (%1) %2.txt").arg(m_host->windowName(), nameStamp());
    r.filter = captureDialogFilter();
    r.parent = m_host->window();
    QPointer<QWidget> window(r.parent);
    const QString chosen = seams().prompter().saveFile(r);
    if (!window || chosen.isEmpty())
        return;
    rememberFolder(chosen);
    start(chosen, false);
}

void TerminalCapture::chooseAndAppend()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Select Capture File");
    r.prompt = QStringLiteral("Select an existing capture file");
    r.acceptCaption = QStringLiteral("Select Capture File");
    r.directory = startFolder();
    r.filter = captureDialogFilter();
    r.parent = m_host->window();
    QPointer<QWidget> window(r.parent);
    const QString chosen = seams().prompter().openFile(r);
    if (!window || chosen.isEmpty())
        return;
    rememberFolder(chosen);
    start(chosen, true);
}

void TerminalCapture::startAuto(bool defaultSettings)
{
    const CaptureSettings& s = m_host->captureSettings();
    // The program's own folder is not writable here: without a usable CapturePath the
    // capture goes to the documents folder, as after a settings reset.
    QString folder = s.CapturePath;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
    }
    QString base;
    QString extension = QStringLiteral("txt");
    const QString document = m_host->document();
    if (!s.CaptureAutoFilename.isEmpty()) {
        const qsizetype dot = s.CaptureAutoFilename.lastIndexOf(u'.');
        base = dot < 0 ? s.CaptureAutoFilename : s.CaptureAutoFilename.left(dot);
        if (dot >= 0)
            extension = s.CaptureAutoFilename.mid(dot + 1);
    } else if (defaultSettings || document.isEmpty()) {
        base = QStringLiteral("Quillmar Capture (Default)");
    } else {
        base = QStringLiteral("Quillmar Capture (%1)").arg(QFileInfo(document).fileName());
    }

    // Asked for by the user (a settings file they opened) its questions and errors are modal
    // for the whole application; raised by other work (a peer's text at the start trigger, a
    // script) modal within this terminal alone, so typing into another one goes on meanwhile.
    // A trigger met again while they ask starts nothing more.
    if (m_asking)
        return;
    const bool within = !Prompter::answeringUser();
    const bool append = s.CaptureAutoAppend;
    QPointer<QWidget> window(m_host->window());
    const auto asking = [this, &window](bool on) {
        if (window)
            m_asking = on;
    };
    QString name;
    if (append) {
        if (!s.CaptureAutoFilename.isEmpty()) {
            name = s.CaptureAutoFilename;
        } else {
            name = base + QLatin1Char('.') + extension;
            if (!m_host->scriptIsRunning()) {
                MyMessageDialog ask;
                ask.Icon = Prompter::Icon::Question;
                ask.Message = QStringLiteral("No auto capture file name has been specified.");
                ask.Explanation = QStringLiteral(
                    "Do you wish to abort the capture and specify a file name in the options, or proceed with the "
                    "capture using the default file name?");
                ask.ActionButton = {QStringLiteral("Enter File name..."), true, true};
                ask.AlternateActionButton = {QStringLiteral("Start capture and use default"), true, false};
                ask.CancelButton.Visible = false;
                asking(true);
                const MyMessageDialog::Button* pressed = within ? ask.ShowModalWithin(window) : ask.ShowModal();
                asking(false);
                // Closed unanswered (a quit nobody is asked about): no capture.
                if (!window || !pressed)
                    return;
                if (pressed == &ask.ActionButton) {
                    m_host->openCaptureOptions();
                    return;
                }
            }
        }
    } else {
        name = base + QLatin1Char(' ') + nameStamp() + QLatin1Char('.') + extension;
        if (s.CaptureAskForFilename && m_host->hasCaptureNameDialog()) {
            m_file->CustomCaptureName = name;
            asking(true);
            m_host->askCaptureName(within);
            asking(false);
            if (!window || m_host->isClosing())
                return;
            if (!m_file->CustomCaptureName.isEmpty())
                name = m_file->CustomCaptureName;
        }
    }
    // `within` as taken before the questions: the code after an answered one counts as
    // answering the user's click.
    if (!captureIsBareName(name)) {
        captureError(m_services, within ? m_host->window() : nullptr,
                     QStringLiteral("Quillmar - Warning (%1)").arg(m_host->windowName()),
                     QStringLiteral("File Capture could not be auto started."),
                     QStringLiteral("Check the specified path and ensure it is not write protected."));
        return;
    }
    startReporting(QDir(folder).filePath(name), append, within);
}
