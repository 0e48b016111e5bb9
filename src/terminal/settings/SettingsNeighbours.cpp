#include "terminal/settings/SettingsNeighbours.h"

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Notifier.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/PrefsFolder.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSerialPortInfo>
#include <QStringDecoder>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcSettingsDebug, "quillmar.debug", QtInfoMsg)

namespace SettingsNeighbours {

namespace {
Prompter::Icon iconOfType(int type)
{
    switch (type) {
    case 1: return Prompter::Icon::Note;
    case 2: return Prompter::Icon::Caution;
    case 3: return Prompter::Icon::Stop;
    default: return Prompter::Icon::None;
    }
}

QStringList portList()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    QFile extra(QDir(prefsFolderPath()).filePath(QStringLiteral("ports.ini")));
    if (extra.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : extra.readAll().split('\n')) {
            const QString name = QString::fromUtf8(line).trimmed();
            if (!name.isEmpty() && !ports.contains(name))
                ports << name;
        }
    }
    return ports;
}

bool isCharacterDevice(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Settings files are UTF-8; older ones written in a single-byte code page read as Latin-1.
QString decodeSettings(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QStringList& recent()
{
    static QStringList list;
    return list;
}

QList<QPair<QString, QString>>& session()
{
    static QList<QPair<QString, QString>> list;
    return list;
}

QStringList& debugLog()
{
    static QStringList lines;
    return lines;
}
}  // namespace

void errorMessage(const QString& title, const QString& message, const QString& explanation, winTerm* term,
                  bool asNotification, int type)
{
    if (asNotification) {
        seams().notifier().notify(title, message + u' ' + explanation);
    } else {
        Prompter::Message m;
        m.title = title;
        m.text = message;
        m.explanation = explanation;
        m.icon = iconOfType(type);
        m.parent = term;
        seams().prompter().message(m);
    }
    if (term)
        term->LogError(title, message, explanation);
}

QString defaultPortName()
{
    const QStringList ports = portList();
    return ports.isEmpty() ? QString() : ports.first();
}

bool isPortAvailable(const QString& name)
{
    return portList().contains(name) || isCharacterDevice(name);
}

bool isTcpPortName(const QString& name)
{
    if (name.startsWith(u"TCPSERVER:", Qt::CaseInsensitive))
        return name.size() > 10;
    if (name.startsWith(u"TCP:", Qt::CaseInsensitive))
        return name.indexOf(u':', 4) > 4;
    return false;
}

QList<int> applicationBaudRates()
{
    QList<int> rates{300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
    QFile extra(QDir(prefsFolderPath()).filePath(QStringLiteral("baudrates.ini")));
    if (extra.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : extra.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                rates << int(line.trimmed().toDouble());
        }
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

bool fontAvailable(const QString& name)
{
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(),
                       [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
}

void setStayOnTop(QWidget* window, bool onTop)
{
    seams().desktop().setStayOnTop(window, onTop);
}

void applyWindowSettings(QWidget* window, int top, int left, int width, int height, bool withSize)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (!screen->availableGeometry().contains(QPoint(left, top)))
            continue;
        window->move(left, top);
        if (withSize) {
            window->resize(qBound(window->minimumWidth(), width, window->maximumWidth()),
                           qBound(window->minimumHeight(), height, window->maximumHeight()));
        }
        return;
    }
}

QString prefsFolder()
{
    return prefsFolderPath();
}

QString readDefaultSettings()
{
    const QStringList folders{QCoreApplication::applicationDirPath(), prefsFolderPath()};
    for (const QString& folder : folders) {
        for (const char* name : {"default.QuillmarSettings", "default.stc"}) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            if (QFileInfo(path).isFile()) {
                QString text;
                return readSettings(path, text, false) ? text : QString();
            }
        }
    }
    return QString();
}

bool readSettings(const QString& file, QString& text, bool quiet)
{
    QFile f(file);
    errno = 0;
    const bool opened = f.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? f.readAll() : QByteArray();
    const int error = errno;
    if (!opened || f.error() != QFileDevice::NoError) {
        if (!quiet) {
            QString explanation = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) +
                                  (opened ? QStringLiteral(" could not be read.") : QStringLiteral(" could not be opened."));
            if (error != 0)
                explanation += QStringLiteral("\nError: ") + QString::number(error);
            errorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error reading settings file."),
                         explanation, nullptr, false, 2);
        }
        return false;
    }
    text = (text + u'\n' + decodeSettings(bytes)).trimmed();
    return true;
}

Prefs& prefs()
{
    static Prefs p;
    return p;
}

void addRecentFile(const QString& file)
{
    recent().removeAll(file);
    recent().prepend(file);
    while (recent().size() > 10)
        recent().removeLast();
}

const QStringList& recentFiles()
{
    return recent();
}

void addSession(const QString& name, const QString& file)
{
    session().append({name, file});
}

const QList<QPair<QString, QString>>& sessionEntries()
{
    return session();
}

void clearSession()
{
    session().clear();
}

QString timeStamp()
{
    return seams().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int msgBoxNew(const QString& text, int flags, const QString& title)
{
    static const struct {
        QStringList captions;
        QList<int> codes;
        int cancel;
    } kButtons[] = {
        {{"OK"}, {1}, 0},
        {{"OK", "Cancel"}, {1, 2}, 1},
        {{"Abort", "Retry", "Ignore"}, {3, 4, 5}, 0},
        {{"Yes", "No", "Cancel"}, {6, 7, 2}, 2},
        {{"Yes", "No"}, {6, 7}, 1},
        {{"Retry", "Cancel"}, {4, 2}, 1},
    };
    const auto& b = kButtons[qBound(0, flags & 7, 5)];
    Prompter::Message m;
    m.title = title;
    const qsizetype blank = text.indexOf(QStringLiteral("\n\n"));
    m.text = blank < 0 ? text : text.left(blank);
    m.explanation = blank < 0 ? QString() : text.mid(blank + 2);
    m.buttons = b.captions;
    m.cancelButton = b.cancel;
    switch (flags & 0x70) {
    case 16: m.icon = Prompter::Icon::Stop; break;
    case 32: m.icon = Prompter::Icon::Question; break;
    case 48: m.icon = Prompter::Icon::Caution; break;
    case 64: m.icon = Prompter::Icon::Note; break;
    default: m.icon = Prompter::Icon::None; break;
    }
    const int pressed = seams().prompter().message(m);
    return pressed >= 0 && pressed < b.codes.size() ? b.codes.at(pressed) : b.codes.at(b.cancel);
}

void debugPrint(const QString& line)
{
    debugLog().append(line);
    qCInfo(lcSettingsDebug).noquote() << line;
}

const QStringList& debugLines()
{
    return debugLog();
}

}  // namespace SettingsNeighbours
