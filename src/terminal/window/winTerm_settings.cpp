// The terminal window's settings methods: converters, reading and writing the settings
// text through the key table, saving and loading settings files, session documents, the
// baud-rate list, bound dialogs and the error log.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "files/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/PrefsFolder.h"
#include "platform/WindowPlacement.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/SettingsText.h"
#include "formats/SettingsValues.h"
#include "terminal/settings/MacroModule.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace C = SettingConverters;
namespace N = SettingsNeighbours;

namespace {
const QString kSettingsExtension = QStringLiteral(".QuillmarSettings");

QString errorSuffix(int error)
{
    return error == 0 ? QString() : QStringLiteral("\nError: ") + QString::number(error);
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
}  // namespace

// ---- Converters ----

QString winTerm::c_BaudRate_val2str(int baudRate)
{
    return BaudRates.contains(baudRate) ? QString::number(baudRate) : QStringLiteral("9600");
}

int winTerm::c_BaudRate_str2val(const QString& text)
{
    const int rate = int(qBound(qint64(INT_MIN), C::baudRateNumber(text), qint64(INT_MAX)));
    if (BaudRates.contains(rate))
        return rate;
    if (rate < 1)
        return 9600;
    CustomBaudrate = rate;
    GetBaudRates();
    return rate;
}

QString winTerm::c_DataBits_val2Str(int dataBits) { return C::DataBits.toText(dataBits); }
int winTerm::c_DataBits_str2val(const QString& text) { return C::DataBits.fromText(text); }
QString winTerm::c_Parity_val2str(int parity, bool longForm)
{
    return (longForm ? C::ParityLong : C::Parity).toText(parity);
}
int winTerm::c_Parity_str2val(const QString& text) { return C::Parity.fromText(text); }
QString winTerm::c_StopBits_val2str(int stopBits) { return C::StopBits.toText(stopBits); }
int winTerm::c_StopBits_str2val(const QString& text) { return C::StopBits.fromText(text); }
bool winTerm::c_str2bool(const QString& text) { return C::textToBool(text); }
QString winTerm::c_bool2str(bool value) { return C::boolToText(value); }
int winTerm::c_EnterKeyEmulation_str2val(const QString& text) { return C::EnterKeyEmulation.fromText(text); }
QString winTerm::c_EnterKeyEmulation_val2str(int value) { return C::EnterKeyEmulation.toText(value); }
int winTerm::c_TerminalMode_str2val(const QString& text) { return C::TerminalMode.fromText(text); }
QString winTerm::c_TerminalMode_val2str(int mode) { return C::TerminalMode.toText(mode); }
int winTerm::c_ViewerMode_str2val(const QString& text) { return C::ViewerMode.fromText(text); }
QString winTerm::c_ViewerMode_val2str(int view) { return C::ViewerMode.toText(view); }

// ---- Settings text ----

QString winTerm::RetrieveSettings(bool excludeWindowPos, bool excludePort)
{
    const SettingsKeys::WriteOptions options{excludeWindowPos, excludePort, &BaudRates, geometry()};
    return SettingsKeys::text(settings(), options);
}

namespace {
// What a key does to the window once the settings value holds it.
void applySettingEffect(winTerm& w, SettingEffect effect)
{
    TerminalSettings& s = w.settings();
    switch (effect) {
    case SettingEffect::None:
        break;
    case SettingEffect::BaudRate:
        if (!w.BaudRates.contains(s.BaudRate)) {
            w.CustomBaudrate = s.BaudRate;
            w.GetBaudRates();
        }
        break;
    case SettingEffect::TXHistory: {
        // The window keeps no more lines than it would remember itself.
        const qsizetype kept = qMax(0, w.transmitState().MaxTXHistorySize) + 1;
        if (s.TXHistory.size() > kept)
            s.TXHistory.resize(kept);
        w.transmitState().TXHistoryIndex = -1;
        break;
    }
    case SettingEffect::RXBufferSize: {
        // A size the process cannot have keeps the old capacity, with the out-of-memory warning.
        if (!w.RXBuffer)
            w.RXBuffer = std::make_unique<CircularStringBuffer>(1);
        const qint64 size = qMax<qint64>(1, s.RXBufferSize);
        if (size > SettingsKeys::kMaxRXBufferSize || !w.RXBuffer->setCapacity(size)) {
            N::errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Out of Memory."),
                            QStringLiteral("The buffer size could not be set to the selected value as it exceeds the "
                                           "amount of memory available. The buffer size will remain unchanged."),
                            nullptr, false, 2);
        }
        s.RXBufferSize = int(qMin<qint64>(w.RXBuffer->capacity(), INT_MAX));
        break;
    }
    case SettingEffect::ShowToolbar:
        w.ShowToolbar(s.ShowToolbar);
        break;
    case SettingEffect::RefreshInterval:
        w.RefreshInterval(s.RefreshInterval);
        break;
    case SettingEffect::WindowPosition:
        w.applyWindowPosition();
        break;
    }
}
}  // namespace

void winTerm::ApplySettings(const QString& text)
{
    // Each key's effect on the window follows the key at once, so the text's order holds.
    if (text.isEmpty()) {
        for (const SettingKey& k : settingsKeyTable())
            if (SettingsKeys::reset(k, settings()))
                applySettingEffect(*this, k.effect);
    } else {
        for (const SettingsKeys::Line& line : SettingsKeys::linesToApply(text))
            if (SettingsKeys::apply(*line.key, settings(), line.name, line.value))
                applySettingEffect(*this, line.key->effect);
    }

    // Forwarding: a source list that does not match the terminals is rebuilt as R -> T.
    const qsizetype n = settings().ForwardTerminals.size();
    if (n > 0 && n != settings().ForwardSources.size()) {
        settings().ForwardSources = QStringList(n, QStringLiteral("R"));
        settings().ForwardDestinations = QStringList(n, QStringLiteral("T"));
    }
    // The hex view gives 74% of its width to the hex column.
    if (QTableWidget* hex = m_listData) {
        const double w = hex->width();
        const double p = 74;
        hexView().setColumnWidths(w * p / 100 - 10, w * (1 - p / 100) - 10);
    }
    N::setStayOnTop(this, settings().KeepOnTop);
    SwitchViewerMode(settings().ViewerMode);
    SetTerminalMode(settings().TerminalMode);
    ApplyFontSettings();
    SetRefreshInterval(RefreshInterval());
    ConnectionTimerAction();
    InitializeToolbar();
}

bool winTerm::ParameterExists(const QString& key)
{
    // A key is known while the writer emits a line for it. The empty "TxMacro" line that
    // stands for an empty macro list does not count: without macros the key is unknown.
    for (const QString& line : SettingsText::lines(RetrieveSettings(false, false))) {
        const QStringList pieces = line.split(u'=');
        if (pieces.first().trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (key.compare(u"TxMacro", Qt::CaseInsensitive) == 0 && settings().TxMacros.isEmpty())
            return false;
        return true;
    }
    return false;
}

QString winTerm::ExtractSettings(const QString& key, QString& text)
{
    return SettingsText::extractSettings(key, text);
}

void winTerm::RestoreSettings(const QString& key, const QString& lines, QString& text)
{
    SettingsText::restoreSettings(key, lines, text);
}

void winTerm::applyWindowPosition()
{
    const TerminalSettings::WindowSettings& p = settings().WinPos;
    if (p.width <= 0 || p.height <= 0)
        return;
    N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
    QTimer::singleShot(100, this, [this] { UpdateWindowPos(); });
}

void winTerm::UpdateWindowPos()
{
    const TerminalSettings::WindowSettings& p = settings().WinPos;
    const QRect g = geometry();
    if (g.x() != p.left || g.y() != p.top || g.width() != p.width || g.height() != p.height)
        N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
}

// ---- Settings files ----

bool winTerm::SaveSettings(const QString& name, bool saveAs, bool asDefault)
{
    QString fileName = QString(name).remove(u'*').trimmed();
    if (!fileName.contains(kSettingsExtension, Qt::CaseInsensitive))
        fileName += kSettingsExtension;

    QString target;
    if (asDefault) {
        if (!ensurePrefsFolder()) {
            N::errorMessage(QStringLiteral("Quillmar - Warning (") + WindowTitle() + u')',
                            QStringLiteral("Error writing default settings file."),
                            fileName + QStringLiteral(" could not be written."), nullptr, false, 3);
            return false;
        }
        target = QDir(N::prefsFolder()).filePath(QStringLiteral("default") + kSettingsExtension);
    } else if (Document.isEmpty() || saveAs) {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Save Connection Options");
        r.suggestedName = fileName;
        r.filter = QStringLiteral("Settings (*%1)").arg(kSettingsExtension);
        r.directory = Document.isEmpty() ? QString() : QFileInfo(Document).absolutePath();
        r.parent = this;
        const QPointer<winTerm> self(this);
        const QString chosen = seams().prompter().saveFile(r);
        if (!self || chosen.isEmpty())
            return false;
        setWindowTitle(QFileInfo(chosen).fileName());
        Document = chosen;
        target = chosen;
    } else {
        target = Document;
    }

    const QString text = asDefault ? RetrieveSettings(!N::prefDefaultIncludeWindowPos(), !N::prefDefaultIncludePort())
                                   : RetrieveSettings(false, false);
    // The text goes out as its UTF-8 bytes (ASCII text is unchanged), written whole or not
    // at all: a failed write leaves the previous file as it was.
    int error = 0;
    // Files of the preferences folder (default settings, a session's unsaved windows) are the
    // user's alone.
    const bool privateFile = QDir::cleanPath(QFileInfo(target).absolutePath()) == QDir::cleanPath(N::prefsFolder());
    const bool ok = writeFileAtomically(target, text.toUtf8(), privateFile, nullptr, &error);
    if (!ok) {
        if (!ScriptIsRunning) {
            N::errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error writing settings file."),
                            nativePath(target) + QStringLiteral(" could not be written.") + errorSuffix(error), nullptr,
                            false, 3);
        }
        return false;
    }

    if (!asDefault) {
        Changed(false);
        setWindowTitle(QFileInfo(Document).fileName());
        if (!IsATempDocument(Document))
            N::addRecentFile(Document);
        return true;
    }
    if (!ScriptIsRunning) {
        Prompter::Message m;
        m.title = QStringLiteral("Quillmar (") + WindowTitle() + u')';
        m.text = QStringLiteral("Default settings saved.");
        m.explanation = nativePath(target) + QStringLiteral(" has been written successfully.");
        m.buttons = {QStringLiteral("OK"), QStringLiteral("Open File Location...")};
        m.icon = Prompter::Icon::Note;
        if (seams().prompter().message(m) == 1) {
            const QString folder = N::prefsFolder();
            if (!seams().desktop().openFile(folder)) {
                N::errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error opening file location"),
                                QDir::toNativeSeparators(folder) + QStringLiteral(" could not be opened."), nullptr,
                                false, 3);
            }
        }
    }
    return true;
}

void winTerm::DoSave()
{
    SaveSettings(windowTitle(), false, false);
}

bool winTerm::LoadSettings(const QString& file, bool defaultSettings)
{
    QString text = N::readDefaultSettings();
    if (!defaultSettings) {
        const QString macros = ExtractSettings(QStringLiteral("TxMacro"), text);
        const QString traces = ExtractSettings(QStringLiteral("ChartTraceProperties"), text);
        const QString keywords = ExtractSettings(QStringLiteral("KeywordFormat"), text);
        if (!N::readSettings(file, text, ScriptIsRunning))
            return false;
        RestoreSettings(QStringLiteral("TxMacro"), macros, text);
        RestoreSettings(QStringLiteral("ChartTraceProperties"), traces, text);
        RestoreSettings(QStringLiteral("KeywordFormat"), keywords, text);
    }
    ApplySettings(text);
    Changed(false);
    if (!defaultSettings) {
        Document = file;
        setWindowTitle(QFileInfo(file).fileName());
    }

    // The questions below run event loops in which the window can be closed and deleted.
    const QPointer<winTerm> self(this);
    bool mayConnect = true;
    DataConnection* connection = tPort();
    auto setType = [connection](int type) {
        if (connection)
            connection->setConnectionType(type);
    };
    if (N::isTcpPortName(settings().PortName)) {
        setType(DataConnection::TCP);
    } else if (settings().PortName.compare(u"NULL", Qt::CaseInsensitive) == 0) {
        setType(DataConnection::NULLdevice);
    } else {
        setType(DataConnection::Serial);
        if (!N::isPortAvailable(settings().PortName)) {
            mayConnect = false;
            if (!ScriptIsRunning && !settings().SkipPortCheck) {
                const QString title = QStringLiteral("Quillmar - Warning (") + WindowTitle() + u')';
                if (settings().PortName.trimmed().isEmpty()) {
                    const int answer = N::msgBoxNew(QStringLiteral("No serial port specified.\n\nWould you like to "
                                                                   "select a serial port now?"),
                                                    36, title);
                    if (!self)
                        return true;
                    if (answer == 6) {
                        setFocus();
                        DoOptions(true);
                        if (!self)
                            return true;
                        if (Changed())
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
                    m.buttons = {QStringLiteral("Select a different port..."), QStringLiteral("Cancel"),
                                 QStringLiteral("Use the first available (default) port")};
                    m.defaultButton = 0;
                    m.cancelButton = 1;
                    m.parent = this;
                    show();
                    const int pressed = seams().prompter().message(m);
                    if (!self)
                        return true;
                    if (pressed == 0)
                        DoOptions(false);
                    else if (pressed == 2)
                        settings().PortName = N::defaultPortName();
                    else
                        CustomPortName = settings().PortName;
                }
            }
        }
    }

    if (settings().CaptureAutostart) {
        StartAutoCapture(defaultSettings);  // may ask, and the window may go meanwhile
        if (!self)
            return true;
    }
    if (settings().AutoConnect) {
        if (mayConnect) {
            CheckLineStates(false);
            QTimer::singleShot(0, this, [this] { DoConnect(); });
        } else {
            LostPort = true;
        }
    }
    if (!settings().AutoRunMacro.isEmpty()) {
        const QString record = MacroModule::FindMacroFromLabel(settings().TxMacros, settings().AutoRunMacro);
        if (!record.isEmpty())
            QTimer::singleShot(1000, this, [this, record] { DoTxMacroFromStr(record); });
    }
    return true;
}

// ---- Session documents and title ----

QString winTerm::WindowTitle()
{
    return windowTitle().remove(u'*').trimmed();
}

bool winTerm::IsATempDocument(const QString& file)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (folder.compare(QDir::cleanPath(N::prefsFolder()), Qt::CaseInsensitive) != 0)
        return false;
    return info.fileName().contains(u"_Temp", Qt::CaseInsensitive);
}

void winTerm::StoreSession()
{
    if (!N::prefRestoreLastSession())
        return;
    const QString name = WindowTitle();
    if (!Document.isEmpty()) {
        N::addSession(name, Document);
        return;
    }
    if (!ensurePrefsFolder())
        return;
    const qint64 stamp = seams().clock().microseconds() / 1000;
    // The title becomes part of a file name; it must not lead out of the preferences folder.
    Document = QDir(N::prefsFolder())
                   .filePath(QStringLiteral("_Temp%1_").arg(stamp) + SettingsRules::safeNamePart(name) +
                             kSettingsExtension);
    const bool changed = Changed();
    if (SaveSettings(QString(), false, false))
        N::addSession(name, Document);
    Changed(changed);
}

// ---- Baud rates ----

void winTerm::GetBaudRates()
{
    BaudRates = N::applicationBaudRates();
    if (CustomBaudrate > 0 && !BaudRates.contains(CustomBaudrate)) {
        BaudRates.append(CustomBaudrate);
        std::sort(BaudRates.begin(), BaudRates.end());
    }
}

int winTerm::GetSerialBaudRate(int baudRate)
{
    static const int kStandard[] = {300,   600,   1200,  1800,  2400,  3600,   4800,   7200,
                                    9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    for (int code = 0; code < 16; ++code) {
        if (kStandard[code] == baudRate)
            return code;
    }
    return BaudRates.contains(baudRate) ? baudRate : 8;
}

// ---- Dialogs bound to the window ----

void winTerm::ShowLocalModalWindow(QWidget* dialog, bool modal)
{
    if (!dialog)
        return;
    placeWindow(dialog, SettingsRules::boundDialogPosition(geometry(), ShowToolbar(), dialog->width()));
    CurrentModalWindow = dialog;
    auto* asDialog = qobject_cast<QDialog*>(dialog);
    if (modal && asDialog) {
        const QPointer<winTerm> self(this);
        seams().prompter().runModal(*asDialog);
        if (!self)
            return;
        CurrentModalWindow = nullptr;
    } else {
        dialog->show();
    }
}

void winTerm::ShowInvisibleCanvas()
{
    if (QWidget* canvas = InvisibleCanvas()) {
        canvas->setGeometry(-1, -1, width() + 2, height() + 2);
        canvas->setEnabled(true);
        canvas->raise();
    }
}

void winTerm::HideInvisibleCanvas()
{
    if (QWidget* canvas = InvisibleCanvas()) {
        canvas->setGeometry(-1, -1, 0, 0);
        canvas->setEnabled(false);
    }
}

// ---- Error log ----

void winTerm::LogError(const QString& title, const QString& message, const QString& detail)
{
    if (!settings().ErrorsLogToWindow && !settings().ErrorsLogToCaptureFile)
        return;
    const QByteArray line =
        (SettingsRules::errorLogLine(title, N::timeStamp(), message, detail) + SettingsText::kLineEnd).toUtf8();
    if (settings().ErrorsLogToWindow) {
        if (!RXBuffer)
            RXBuffer = std::make_unique<CircularStringBuffer>(settings().RXBufferSize);
        RXBuffer->append(line);
        DoRefresh();
    }
    if (settings().ErrorsLogToCaptureFile)
        Capture(line, QString(), true);
}

// ---- Send-string windows ----

void winTerm::ApplyPreferences()
{
    // Each send-string window takes the terminal's font and colours in its own ApplyPreferences.
    for (const QPointer<QWidget>& w : std::as_const(transmitState().SendStringWindows)) {
        if (w)
            QMetaObject::invokeMethod(w.data(), "ApplyPreferences", Qt::DirectConnection);
    }
}
