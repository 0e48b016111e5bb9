/*
 * Turns a window's settings into text and back, and carries that text to and from files. Writing
 * runs through the key table into one text, which writeSettings puts on disk for both ordinary and
 * default saves. Loading goes the other way: ApplySettings stores each key, applyEffect passes its
 * consequence to the window, and LoadSettings then continues with the port check, capture, connect
 * and macro. The settings, the offered baud rates and the changed mark are reached through the
 * host, while the document path is kept here. A question can delete the window and this object, so
 * LoadSettings and saveSettings watch the window through a guarded pointer.
 */
#include "terminal/settings/SettingsDocument.h"

#include "connection/DataConnection.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/PrefsFolder.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "terminal/settings/MacroModule.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/SettingsText.h"
#include "terminal/settings/TerminalSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace N = SettingsNeighbours;

namespace {
QString nativePath(const QString& path)
{
    // A relative path is resolved against the current directory, so the messages that use this
    // name a full location.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
}  // namespace

SettingsDocument::SettingsDocument(std::unique_ptr<SettingsHost> host) : m_host(std::move(host)) {}

SettingsDocument::~SettingsDocument() = default;

const QString& SettingsDocument::extension()
{
    static const QString kExtension = QStringLiteral(".QuillmarSettings");
    return kExtension;
}

TerminalSettings& SettingsDocument::settings()
{
    return m_host->settings();
}

// ---- Settings text ----

QString SettingsDocument::RetrieveSettings(bool excludeWindowPos, bool excludePort)
{
    // The offered rates and the live geometry go along because the text depends on them: a rate
    // the window does not offer is written as 9600, and the position written is where the window
    // is now, not the stored WinPos.
    const SettingsKeys::WriteOptions options{excludeWindowPos, excludePort, &m_host->baudRates(),
                                             m_host->window()->geometry()};
    return SettingsKeys::text(settings(), options);
}

// Runs after the key's reader has stored its value, so each case takes the value from the
// settings, and some cases correct it there when the window cannot follow it.
void SettingsDocument::applyEffect(SettingEffect effect)
{
    TerminalSettings& s = settings();
    switch (effect) {
    case SettingEffect::None:
        break;
    case SettingEffect::BaudRate:
        // A rate that is already offered leaves the custom rate alone. Any other becomes the
        // custom rate first, because GetBaudRates rebuilds the list from it.
        if (!m_host->baudRates().contains(s.BaudRate)) {
            m_host->customBaudrate() = s.BaudRate;
            GetBaudRates();
        }
        break;
    case SettingEffect::TXHistory: {
        // The window keeps no more lines than it would remember itself.
        const qsizetype kept = qMax(0, m_host->maxTXHistorySize()) + 1;
        // With a limit of 50 up to 51 lines stay; a limit of zero or below still leaves one. The
        // lines cut are those at the end of the list.
        if (s.TXHistory.size() > kept)
            s.TXHistory.resize(kept);
        // The index is reset even when nothing was cut, since the key has just replaced the whole
        // list.
        m_host->resetTXHistoryIndex();
        break;
    }
    case SettingEffect::RXBufferSize: {
        // A size over the limit or the memory there is keeps the old capacity, with a warning.
        const qint64 size = qMax<qint64>(1, s.RXBufferSize);
        // The limit is tested first, so a size above it never reaches the buffer.
        if (size > SettingsKeys::kMaxRXBufferSize || !m_host->setReceiveBufferCapacity(size)) {
            const SettingsRules::BufferSizeWarning w = SettingsRules::refusedBufferSize(size);
            N::errorMessage(QStringLiteral("Quillmar - Warning"), w.message, w.explanation, nullptr, false, 3);
        }
        // The setting is taken from the buffer whether the size was accepted or refused, so after
        // a refusal it shows the capacity still in use. The cap at INT_MAX fits the 64-bit
        // capacity into the int field.
        s.RXBufferSize = int(qMin<qint64>(m_host->receiveBufferCapacity(), INT_MAX));
        break;
    }
    case SettingEffect::ShowToolbar:
        m_host->showToolbar(s.ShowToolbar);
        break;
    case SettingEffect::RefreshInterval:
        m_host->refreshInterval(s.RefreshInterval);
        break;
    case SettingEffect::WindowPosition:
        m_host->applyWindowPosition();
        break;
    }
}

void SettingsDocument::ApplySettings(const QString& text)
{
    // Each key's effect on the window follows the key at once, so the text's order holds.
    if (text.isEmpty()) {
        // The reset goes in table order. SettingsKeys::reset returns true only for rows marked
        // effectOnReset, so most keys change their value here without any call to the window.
        for (const SettingKey& k : settingsKeyTable())
            if (SettingsKeys::reset(k, settings()))
                applyEffect(k.effect);
    } else {
        // Superseded lines are already gone, so a key given twice has its effect once. A reader
        // that returns false, as for a WindowPosition without four parts, also holds the effect
        // back.
        for (const SettingsKeys::Line& line : SettingsKeys::linesToApply(text))
            if (SettingsKeys::apply(*line.key, settings(), line.name, line.value))
                applyEffect(line.key->effect);
    }

    // Forwarding: a source list that does not match the terminals is rebuilt as R -> T.
    const qsizetype n = settings().ForwardTerminals.size();
    // Two terminals with one source become the sources R, R and the destinations T, T. The
    // destinations are replaced together with the sources so that the three lists have equal
    // lengths. Without terminals both lists stay as they are.
    if (n > 0 && n != settings().ForwardSources.size()) {
        settings().ForwardSources = QStringList(n, QStringLiteral("R"));
        settings().ForwardDestinations = QStringList(n, QStringLiteral("T"));
    }
    // Called once at the end, so that the window works from the final values and not from a
    // half-applied text.
    m_host->settingsApplied();
}

// The answer follows the current values, not just the key table: CaptureStartTrigger, for example,
// is unknown while its trigger is off. Older spellings are read but not written, so they are
// unknown too.
bool SettingsDocument::ParameterExists(const QString& key)
{
    // A key is known while the writer emits a line for it. The empty "TxMacro" line that
    // stands for an empty macro list does not count: without macros the key is unknown.
    for (const QString& line : SettingsText::lines(RetrieveSettings(false, false))) {
        // Only the piece before the first equals sign is compared, so further equals signs in the
        // value do no harm.
        const QStringList pieces = line.split(u'=');
        if (pieces.first().trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (key.compare(u"TxMacro", Qt::CaseInsensitive) == 0 && settings().TxMacros.isEmpty())
            return false;
        return true;
    }
    return false;
}

// ---- Settings files ----

bool SettingsDocument::saveSettings(const QString& name, bool saveAs, bool asDefault)
{
    // The name may be a window title, so the asterisks of the changed mark are taken out before it
    // serves as a file name.
    QString fileName = QString(name).remove(u'*').trimmed();
    // The extension may stand anywhere in the name, in any letter case, and is then not added
    // again.
    if (!fileName.contains(extension(), Qt::CaseInsensitive))
        fileName += extension();

    if (asDefault) {
        if (!ensurePrefsFolder()) {
            N::errorMessage(QStringLiteral("Quillmar - Warning (") + windowName() + u')',
                            QStringLiteral("Error writing default settings file."),
                            fileName + QStringLiteral(" could not be written."), nullptr, false, 3);
            return false;
        }
        // The default settings have a fixed file name; the caller's name serves only the warning
        // above. This branch bypasses saveSettingsTo, so the document, the title and the changed
        // mark stay as they were.
        const QString target = QDir(N::prefsFolder()).filePath(QStringLiteral("default") + extension());
        if (!writeSettings(target, true))
            return false;
        confirmDefaultSaved(target);
        return true;
    }
    if (!Document.isEmpty() && !saveAs)
        return saveSettingsTo(Document);

    Prompter::FileRequest r;
    r.title = QStringLiteral("Save Connection Options");
    r.prompt = QStringLiteral("Select a filename and destination for the connection options");
    r.suggestedName = fileName;
    r.filter = QStringLiteral("Settings (*%1)").arg(extension());
    // An existing document's folder is offered as the starting place; without a document the
    // directory is left empty.
    r.directory = Document.isEmpty() ? QString() : QFileInfo(Document).absolutePath();
    r.parent = m_host->window();
    // The file question runs an event loop in which the window can be deleted, and this object
    // with it. The pointer then turns null, and the function must return without touching a
    // member.
    const QPointer<QWidget> alive(r.parent);
    const QString chosen = seams().prompter().saveFile(r);
    if (!alive || chosen.isEmpty())
        return false;
    return saveSettingsTo(chosen);
}

bool SettingsDocument::saveSettingsTo(const QString& file)
{
    // The file becomes the document, and names the window, only once it holds the
    // settings: a refused or failed save leaves both as they were, so the next Save does
    // not aim at that file again.
    if (!writeSettings(file, false))
        return false;
    Document = file;
    // The mark is cleared only after a successful write, so a failed save still counts as unsaved
    // changes.
    m_host->setChanged(false);
    m_host->window()->setWindowTitle(QFileInfo(Document).fileName());
    // Session files of unsaved windows are kept out of the recent files.
    if (!IsATempDocument(Document))
        N::addRecentFile(Document);
    return true;
}

bool SettingsDocument::writeSettings(const QString& target, bool asDefault)
{
    // The preferences say what to include while RetrieveSettings asks what to exclude, hence the
    // negations. An ordinary settings file has both the port and the window position.
    const QString text = asDefault ? RetrieveSettings(!N::prefDefaultIncludeWindowPos(), !N::prefDefaultIncludePort())
                                   : RetrieveSettings(false, false);
    // The text goes out as its UTF-8 bytes (ASCII text is unchanged), written whole or not
    // at all: a failed write leaves the previous file as it was.
    int error = 0;
    QString reason;
    // Files of the preferences folder (default settings, a session's unsaved windows) are the
    // user's alone.
    const bool privateFile = QDir::cleanPath(QFileInfo(target).absolutePath()) == QDir::cleanPath(N::prefsFolder());
    // Both folder paths are cleaned before the comparison above, so a trailing slash or a ".."
    // does not make the same folder look different.
    if (writeFileAtomically(target, text.toUtf8(), privateFile, &reason, &error))
        return true;
    // Automation learns of the failure through the false result alone.
    if (!m_host->scripted()) {
        N::errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error writing settings file."),
                        nativePath(target) + QStringLiteral(" could not be written.") + fileErrorSuffix(error, reason),
                        nullptr, false, 3);
    }
    return false;
}

void SettingsDocument::confirmDefaultSaved(const QString& target)
{
    if (m_host->scripted())
        return;
    Prompter::Message m;
    m.title = QStringLiteral("Quillmar (") + windowName() + u')';
    m.text = QStringLiteral("Default settings saved.");
    m.explanation = nativePath(target) + QStringLiteral(" has been written successfully.");
    m.buttons = {QStringLiteral("OK"), QStringLiteral("Open File Location...")};
    m.icon = Prompter::Icon::Note;
    // The result is the index into the button list, so 1 means "Open File Location..." and the
    // order of the buttons must not change without this test.
    if (seams().prompter().message(m) != 1)
        return;
    const QString folder = N::prefsFolder();
    if (!seams().desktop().openFile(folder)) {
        N::errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error opening file location"),
                        QDir::toNativeSeparators(folder) + QStringLiteral(" could not be opened."), nullptr, false, 3);
    }
}

// The default text is read first and the file's text is merged over it, so one ApplySettings call
// handles both. Everything that can fail comes before that call. The port check then decides
// mayConnect, which the automatic connect at the end obeys. Once the settings are applied the
// result is true, even if the port is absent or the window was closed during a question.
bool SettingsDocument::LoadSettings(const QString& file, bool defaultSettings)
{
    QWidget* window = m_host->window();
    QString text = N::readDefaultSettings();
    if (!defaultSettings) {
        // These three are the repeatable keys of the table. For other keys a later line supersedes
        // an earlier one, but linesToApply keeps every line of these, so the defaults' entries are
        // handled apart from the merge and dealt with after the file is read.
        const QString macros = SettingsText::extractSettings(QStringLiteral("TxMacro"), text);
        const QString traces = SettingsText::extractSettings(QStringLiteral("ChartTraceProperties"), text);
        const QString keywords = SettingsText::extractSettings(QStringLiteral("KeywordFormat"), text);
        if (!N::readSettings(file, text, m_host->scripted()))
            return false;
        SettingsText::restoreSettings(QStringLiteral("TxMacro"), macros, text);
        SettingsText::restoreSettings(QStringLiteral("ChartTraceProperties"), traces, text);
        SettingsText::restoreSettings(QStringLiteral("KeywordFormat"), keywords, text);
    }
    ApplySettings(text);
    // Clearing the mark here also lets the port question below use changed() to see whether the
    // options dialog altered anything.
    m_host->setChanged(false);
    // Default settings do not become the document, so a later Save in a new window still asks for
    // a file.
    if (!defaultSettings) {
        Document = file;
        window->setWindowTitle(QFileInfo(file).fileName());
    }

    // The questions below run event loops in which the window, and this part with it, can be
    // closed and deleted.
    const QPointer<QWidget> alive(window);
    bool mayConnect = true;
    // The connection learns the port name before the check, which may still replace the name in
    // the settings.
    if (DataConnection* connection = m_host->connection())
        connection->usePortName(settings().PortName);
    // Only a serial port must be there; a TCP or NULL name is not checked, nor an invalid
    // name, which the connect refuses with its reason.
    if (DataConnection::namesDevice(settings().PortName)) {
        if (!N::isPortAvailable(settings().PortName)) {
            mayConnect = false;
            // SkipPortCheck silences the question but does not permit the connect: mayConnect is
            // already false, so AutoConnect ends in the lost-port state.
            if (!m_host->scripted() && !settings().SkipPortCheck) {
                const QString title = QStringLiteral("Quillmar - Warning (") + windowName() + u')';
                if (settings().PortName.trimmed().isEmpty()) {
                    const int answer = N::msgBoxNew(QStringLiteral("No serial port specified.\n\nWould you like to "
                                                                   "select a serial port now?"),
                                                    36, title);
                    if (!alive)
                        return true;
                    if (answer == 6) {
                        window->setFocus();
                        m_host->openOptions(true);
                        if (!alive)
                            return true;
                        // The dialog was modal, so its outcome is known here. Changed options
                        // allow the connect; otherwise the default port is filled in and
                        // mayConnect stays false.
                        if (m_host->changed())
                            mayConnect = true;
                        else
                            settings().PortName = N::defaultPortName();
                    }
                } else {
                    Prompter::Message m;
                    m.icon = Prompter::Icon::Caution;
                    m.title = title;
                    m.text = QStringLiteral("The serial port \"") + settings().PortName + QStringLiteral("\" is not available.");
                    m.explanation = QStringLiteral("The specified serial port could not be found. Please reconnect your "
                                                   "serial port device or select a different port.");
                    // The order is fixed by the tests on the pressed index below: 0 opens the
                    // options, 2 takes the default port, and anything else keeps the name as the
                    // custom port name.
                    m.buttons = {QStringLiteral("Select a different port..."), QStringLiteral("Cancel"),
                                 QStringLiteral("Use the first available (default) port")};
                    m.defaultButton = 0;
                    m.cancelButton = 1;
                    m.parent = window;
                    window->show();
                    const int pressed = seams().prompter().message(m);
                    if (!alive)
                        return true;
                    // The dialog is not modal here, so no answer can be read after the call. None
                    // of the three choices sets mayConnect, so this load does not connect by
                    // itself.
                    if (pressed == 0)
                        m_host->openOptions(false);
                    else if (pressed == 2)
                        settings().PortName = N::defaultPortName();
                    else
                        m_host->customPortName() = settings().PortName;
                }
            }
        }
    }

    if (settings().CaptureAutostart) {
        m_host->startAutoCapture(defaultSettings);  // may ask, and the window may go meanwhile
        if (!alive)
            return true;
    }
    if (settings().AutoConnect) {
        if (mayConnect) {
            // The line states are checked at once, whereas the connect waits until control is back
            // in the event loop, after this load has returned.
            m_host->checkLineStates();
            // The window is the timers' context: they go with it, and this part with them.
            QTimer::singleShot(0, window, [this] { m_host->connectPort(); });
        } else {
            // The port is marked lost instead of being opened, so the wish to connect is not
            // simply dropped.
            m_host->lostPort() = true;
        }
    }
    if (!settings().AutoRunMacro.isEmpty()) {
        // The label is resolved now and the timer holds its own copy of the record, so later edits
        // to the macro list do not change what runs. An unknown label starts nothing. The second's
        // delay puts the macro after the connect queued above, but does not depend on its success.
        const QString record = MacroModule::FindMacroFromLabel(settings().TxMacros, settings().AutoRunMacro);
        if (!record.isEmpty())
            QTimer::singleShot(1000, window, [this, record] { m_host->runMacroRecord(record); });
    }
    return true;
}

// ---- Session documents and title ----

QString SettingsDocument::windowName()
{
    return m_host->window()->windowTitle().remove(u'*').trimmed();
}

// Both the folder and the name must fit. "_Temp123_Untitled.QuillmarSettings" in the preferences
// folder qualifies, but the same name elsewhere does not, nor does the default settings file
// beside it.
bool SettingsDocument::IsATempDocument(const QString& file)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (folder.compare(QDir::cleanPath(N::prefsFolder()), Qt::CaseInsensitive) != 0)
        return false;
    return info.fileName().contains(u"_Temp", Qt::CaseInsensitive);
}

void SettingsDocument::StoreSession()
{
    if (!N::prefRestoreLastSession())
        return;
    // The title is read before any saving, because saveSettingsTo renames the window after the
    // temporary file.
    const QString name = windowName();
    if (!Document.isEmpty()) {
        // A window with a document is recorded by its path; the file is not written again here.
        N::addSession(name, Document);
        return;
    }
    if (!ensurePrefsFolder())
        return;
    // Microseconds are cut to milliseconds, so 1234567 gives 1234. The number keeps apart unsaved
    // windows that have the same title.
    const qint64 stamp = seams().clock().microseconds() / 1000;
    // The title becomes part of a file name; it must not lead out of the preferences folder.
    const QString temp = QDir(N::prefsFolder())
                             .filePath(QStringLiteral("_Temp%1_").arg(stamp) + SettingsRules::safeNamePart(name) + extension());
    // saveSettingsTo clears the changed mark, but a temporary copy is no save by the user, so the
    // mark is put back afterwards, whether or not the write succeeded.
    const bool changed = m_host->changed();
    if (saveSettingsTo(temp))
        N::addSession(name, Document);
    m_host->setChanged(changed);
}

// ---- Baud rates ----

void SettingsDocument::GetBaudRates()
{
    // This is the host's own list, rebuilt in place from the application's rates. An earlier
    // custom rate drops out that way, so at most one custom rate is added, and a custom rate of
    // zero or below adds none.
    QList<int>& rates = m_host->baudRates();
    const int custom = m_host->customBaudrate();
    rates = N::applicationBaudRates();
    if (custom > 0 && !rates.contains(custom)) {
        rates.append(custom);
        std::sort(rates.begin(), rates.end());
    }
}

// Gives a standard rate as its position in the table, so 9600 becomes 8 and 115200 becomes 14.
// Another rate the window offers is returned as itself, and one it does not offer falls back to 8,
// the code of 9600.
int SettingsDocument::GetSerialBaudRate(int baudRate)
{
    // The position is the result, so entries must not be reordered or inserted. The loop bound and
    // the fallback 8 depend on this layout as well.
    static const int kStandard[] = {300,   600,   1200,  1800,  2400,  3600,   4800,   7200,
                                    9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    for (int code = 0; code < 16; ++code) {
        if (kStandard[code] == baudRate)
            return code;
    }
    return m_host->baudRates().contains(baudRate) ? baudRate : 8;
}

QString SettingsDocument::baudRateText(int baudRate)
{
    return QString::number(SettingsRules::offeredBaudRate(m_host->baudRates(), baudRate));
}

int SettingsDocument::baudRateFromText(const QString& text)
{
    // The bounds are applied before the cast, so a number too large for an int becomes INT_MAX
    // instead of wrapping round.
    const int rate = int(qBound(qint64(INT_MIN), SettingConverters::baudRateNumber(text), qint64(INT_MAX)));
    if (m_host->baudRates().contains(rate))
        return rate;
    // Text without a number reads as 0 and ends here as 9600, with the custom rate untouched.
    if (rate < 1)
        return 9600;
    // The custom rate must be set before the rebuild, which reads it. "12345.9" thus returns 12345
    // and leaves that rate in the list.
    m_host->customBaudrate() = rate;
    GetBaudRates();
    return rate;
}

// ---- Error log ----

void SettingsDocument::logError(const QString& title, const QString& message, const QString& detail)
{
    if (!settings().ErrorsLogToWindow && !settings().ErrorsLogToCaptureFile)
        return;
    // The line is built once, so the window and the capture file get the same bytes and the same
    // time stamp.
    const QByteArray line =
        (SettingsRules::errorLogLine(title, N::timeStamp(), message, detail) + SettingsText::kLineEnd).toUtf8();
    if (settings().ErrorsLogToWindow)
        m_host->logToView(line);
    if (settings().ErrorsLogToCaptureFile)
        m_host->logToCapture(line);
}
