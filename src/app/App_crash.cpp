// The crash report: an exception that escapes an event's delivery (App::notify) is written
// to "crash_report.txt" in the preferences folder, shown in the report window, and the
// program ends with a non-zero status.
#include "app/App.h"

#include "app/CrashReport.h"
#include "app/TerminalLink.h"
#include "platform/Clock.h"
#include "platform/PrefsFolder.h"
#include "system/SystemModule.h"
#include "terminal/control/TerminalControl.h"
#include "ui/StackCleaner.h"
#include "windows/winErr.h"
#include "ui/WindowRegistry.h"

#include <QNetworkInterface>
#include <cxxabi.h>
#include <memory>

namespace {

QString currentExceptionType()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("UnknownException");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type->name());
}

} // namespace

void App::reportCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        Event_UnhandledException(currentExceptionType(), StackCleaner::CleanStack(e));
    } catch (...) {
        Event_UnhandledException(currentExceptionType());
    }
}

bool App::Event_UnhandledException(const QString& exceptionType, const QStringList& callStack)
{
    m_crashed = true;
    if (m_inCrash) {
        // A failure while the report is shown ends the program at once.
        QCoreApplication::exit(1);
        return false;
    }
    m_inCrash = true;

    CrashReport report;
    report.date = seams().clock().now();
    report.exceptionType = exceptionType;
    report.os = SystemModule::SystemVersion();
    report.version = AboutModule::VersionString(AboutModule::CurrentVersion(), true);
    report.buildDate = BuildDate();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (!interfaces.isEmpty())
        report.systemId = interfaces.first().hardwareAddress();
    for (TerminalControl* w : TerminalControl::openTerminals()) {
        TerminalLink::StopPolling(w);
        CrashReport::Terminal t;
        t.title = w->widget()->windowTitle();
        t.portOpen = TerminalLink::PortOpen(w);
        t.hasConnection = TerminalLink::HasConnection(w);
        t.settings = TerminalLink::RetrieveSettings(w);
        TerminalLink::StopConnection(w);
        report.terminals << t;
    }
    report.callStack = callStack;

    // A crash before the preferences folder exists still gets its report there.
    if (!ensurePrefsFolder() || !report.appendTo(prefsFolderPath() + QLatin1Char('/') + CrashReport::fileName()))
        qCWarning(lcApp) << "crash report not written";

    winErr* window = winErr::instance();
    window->ShowError(report.informationLines(), report.callStackLines());
    window->deleteLater();
    QCoreApplication::exit(1);
    return false;
}
