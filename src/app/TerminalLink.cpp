#include "app/TerminalLink.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariant>

namespace {

const char* const kErrorLog = "quillmarErrorLog";

} // namespace

namespace TerminalLink {

QString Document(const winTerm* w)
{
    return w ? w->Document : QString();
}

void SetDocument(winTerm* w, const QString& path)
{
    w->Document = path;
}

bool KeepOnTop(const winTerm* w)
{
    return w && w->KeepOnTop;
}

QString WindowTitle(const winTerm* w)
{
    QString t = w->windowTitle();
    if (t.endsWith(QStringLiteral(" *")))
        t.chop(2);
    return t.trimmed();
}

void LogError(winTerm* w, const QString& title, const QString& message, const QString& explanation)
{
    QStringList log = w->property(kErrorLog).toStringList();
    log << title + QLatin1Char('\t') + message + QLatin1Char('\t') + explanation;
    w->setProperty(kErrorLog, log);
}

bool LoadSettings(winTerm* w, const QString& path)
{
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    SetDocument(w, QFileInfo(path).absoluteFilePath());
    w->setWindowTitle(QFileInfo(path).completeBaseName());
    return true;
}

bool SaveSettings(winTerm* w, const QString& name, bool saveAs, bool asDefault)
{
    Q_UNUSED(asDefault);
    QString path = Document(w);
    if (path.isEmpty() || saveAs) {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Save Connection Options");
        r.suggestedName = name + QStringLiteral(".QuillmarSettings");
        r.filter = QStringLiteral("Quillmar Settings (*.QuillmarSettings)");
        r.parent = w;
        path = seams().prompter().saveFile(r);
        if (path.isEmpty())
            return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(RetrieveSettings(w).toUtf8()) < 0 || !f.commit())
        return false;
    SetDocument(w, path);
    w->setWindowTitle(QFileInfo(path).completeBaseName());
    return true;
}

bool IsATempDocument(const winTerm* w)
{
    Q_UNUSED(w);
    return false;
}

void DoRefresh(winTerm* w)
{
    Q_UNUSED(w);
}

bool PortOpen(const winTerm* w)
{
    return w->PortOpen;
}

bool HasConnection(const winTerm* w)
{
    Q_UNUSED(w);
    return true;
}

QString RetrieveSettings(const winTerm* w)
{
    Q_UNUSED(w);
    return QString();
}

void StopConnection(winTerm* w)
{
    w->PortOpen = false;
}

} // namespace TerminalLink
