// Registration of the document types: in the registry store (prefs/FileAssociation.h) and
// with the Linux desktop (system/DesktopRegistration.h), whose caches are refreshed in the
// background. Start-up runs it, once its first window is shown, when the program's path or
// version changed.
#include "app/App.h"

#include "controls/Resources.h"
#include "platform/CoopTask.h"
#include "system/RegistryStore.h"
#include "prefs/FileAssociation.h"
#include "prefs/FileTypes.h"
#include "system/DesktopRegistration.h"

#include <QFileInfo>

namespace {

// The largest drawing of a named picture ("DocIcon0.ico" is drawn as "DocIcon0").
QString filetypesPictureFile(const QString& name)
{
    const QString base = QFileInfo(name).completeBaseName();
    for (const char* suffix : {"@3x.png", "@2x.png", ".png"}) {
        const QString file = Resources::locate(base + QLatin1String(suffix));
        if (!file.isEmpty())
            return file;
    }
    return QString();
}

void registerWithDesktop()
{
    DesktopProgram program;
    program.desktopId = QStringLiteral("org.quillmar.Quillmar");
    program.name = QStringLiteral("Quillmar");
    program.genericName = QStringLiteral("Serial Terminal");
    program.comment = QStringLiteral("Terminal for serial ports and TCP connections");
    program.executable = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    program.iconSource = filetypesPictureFile(QStringLiteral("AboutIcon"));
    QList<DesktopDocumentType> types;
    for (const DocumentAssociation& a : documentAssociations()) {
        DesktopDocumentType t;
        t.mimeType = a.type->mimeType;
        t.comment = QStringLiteral("Quillmar ") + a.description;
        for (const QString& ext : a.type->extensionList())
            t.patterns << QLatin1Char('*') + ext;
        // ".stc" is also an old spreadsheet template's: the program's own document wins here.
        if (a.type == FileTypes::Connection())
            t.weight = 60;
        t.iconSource = filetypesPictureFile(a.iconFile);
        types << t;
    }

    const QString home = DesktopRegistration::dataHome();
    bool changed = false;
    if (!DesktopRegistration::writeFiles(home, program, types, &changed))
        qCWarning(lcApp) << "document types not fully registered in" << home;
    if (!changed)
        return;
    auto* task = new CoopTask(App::instance());
    QObject::connect(task, &CoopTask::finished, task, &QObject::deleteLater);
    task->start([home](CoopToken) -> QCoro::Task<> {
        co_await DesktopRegistration::refreshCaches(home);
        qCInfo(lcApp) << "document types registered with the desktop";
    });
}

} // namespace

void App::AssociateFileTypes()
{
    RegistryStore registry;
    associateFileTypes(registry, ProgramPaths::running());
    registerWithDesktop();
}

void App::AssociateFileType(const QString& extension, const QString& description, const QString& iconFileName,
                            qint64 version)
{
    RegistryStore registry;
    associateFileType(registry, ProgramPaths::running(), extension, description, iconFileName, version);
}
