/*
 * Forwards requests from the settings code to the running application, the global helpers and the
 * debug log, so callers need not reach those directly. Functions that depend on the application
 * fetch AppContext::current() anew on each call and hold no pointer between calls. When there is
 * none, they return an empty string, an empty list or false, or do nothing, except that the port
 * check and the preferences folder have a fallback of their own.
 */
#include "terminal/settings/SettingsNeighbours.h"

#include "formats/TimeStamp.h"
#include "prefs/AppContext.h"
#include "ui/Globals.h"
#include "ui/debug.h"
#include "prefs/PreferencesNew.h"
#include "platform/PrefsFolder.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"

#include <QFile>
#include <QVariant>
#include <sys/stat.h>

namespace SettingsNeighbours {

void errorMessage(const QString& title, const QString& message, const QString& explanation, TerminalControl* term,
                  bool asNotification, int type)
{
    if (AppContext* app = AppContext::current())
        app->ErrorMessage(title, message, explanation, term, asNotification, type);
}

QString defaultPortName()
{
    AppContext* app = AppContext::current();
    return app ? app->GetPortName(app->GetPortNumber(QStringLiteral("DefaultPortName"))) : QString();
}

// A character device named by its path (a socat pty, say) is a port even when no scan
// lists it.
bool isPortAvailable(const QString& name)
{
    AppContext* app = AppContext::current();
    if (app && app->IsPortAvailable(name))
        return true;
    // stat follows symbolic links, so a link to a character device passes too, while a regular
    // file, a directory or a failed lookup gives false. This test also works without an
    // application.
    struct stat st {};
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QList<int> applicationBaudRates()
{
    QList<int> rates;
    if (AppContext* app = AppContext::current()) {
        app->GetBaudrates();
        // The application's rates are 64-bit and are held to the int range before the cast:
        // 3000000000 becomes 2147483647 instead of wrapping to a negative rate.
        for (qint64 r : std::as_const(app->BaudRates))
            rates << int(qBound(qint64(INT_MIN), r, qint64(INT_MAX)));
    }
    return rates;
}

bool fontAvailable(const QString& name)
{
    return Globals::FontAvailable(name);
}

void setStayOnTop(QWidget* window, bool onTop)
{
    Globals::TopMost(window, onTop);
}

void applyWindowSettings(QWidget* window, int top, int left, int width, int height, bool withSize)
{
    PreferencesNew::ApplyWindowSettings(WindowSettings{top, left, width, height}, window, withSize);
}

QString prefsFolder()
{
    AppContext* app = AppContext::current();
    // The application's folder wins only if Pref exists and its Dir() is not empty; otherwise
    // prefsFolderPath() decides.
    return app && app->Pref && !app->Pref->Dir().isEmpty() ? app->Pref->Dir() : prefsFolderPath();
}

QString readDefaultSettings()
{
    AppContext* app = AppContext::current();
    return app ? app->ReadDefaultSettings() : QString();
}

bool readSettings(const QString& file, QString& text, bool quiet)
{
    AppContext* app = AppContext::current();
    if (!app)
        return false;
    // Quiet while an automation command loads the file.
    const auto hook = app->scriptIsRunningHook;
    // The replacement hook reports a running script for the length of this one read. The earlier
    // hook was copied beforehand and goes back whether the read succeeds or returns false.
    if (quiet)
        app->scriptIsRunningHook = [] { return true; };
    const bool ok = app->ReadSettings(file, text);
    app->scriptIsRunningHook = hook;
    return ok;
}

bool prefDefaultIncludePort()
{
    AppContext* app = AppContext::current();
    return app && app->Pref_DefaultIncludePort;
}

bool prefDefaultIncludeWindowPos()
{
    AppContext* app = AppContext::current();
    return app && app->Pref_DefaultIncludeWindowPos;
}

bool prefRestoreLastSession()
{
    AppContext* app = AppContext::current();
    return app && app->Pref_RestoreLastSession;
}

void addRecentFile(const QString& file)
{
    AppContext* app = AppContext::current();
    // The list is checked separately, since an application can exist without one; the file is then
    // not recorded.
    if (app && app->mRecentFiles)
        app->mRecentFiles->Add(file);
}

void addSession(const QString& name, const QString& file)
{
    AppContext* app = AppContext::current();
    if (app && app->mSessionStore)
        app->mSessionStore->AddSession(name, file);
}

QString timeStamp()
{
    return ::timeStamp(0, 0);
}

int msgBoxNew(const QString& text, int flags, const QString& title)
{
    return Globals::MsgBoxNew(text, flags, title);
}

void debugPrint(const QString& line)
{
    debug::instance()->print(line);
}

}  // namespace SettingsNeighbours
