// The application's reading of connection-settings files and of the default settings.
#include "prefs/AppContext.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/PreferencesNew.h"
#include "prefs/SettingsFileReader.h"

#include <QCoreApplication>

// Reads a settings file into text and, on failure, shows the reason and returns false, staying
// silent while a script runs; ReadDefaultSettings uses it for the default file.
bool AppContext::ReadSettings(const QString& file, QString& text)
{
    SettingsReadError error;
    if (readSettingsFile(file, text, &error))
        return true;
    if (!(scriptIsRunningHook && scriptIsRunningHook())) {
        Prompter::Message m;
        m.title = QStringLiteral("Quillmar - Warning");
        m.text = QStringLiteral("Error reading settings file.");
        m.explanation = settingsReadExplanation(file, error);
        m.icon = Prompter::Icon::Stop;
        Seams::current().prompter().message(m);
    }
    return false;
}

// With no default file the result is empty. A failed read has already been reported by
// ReadSettings, so its return value is not used.
QString AppContext::ReadDefaultSettings()
{
    const QString file = defaultSettingsFile(QCoreApplication::applicationDirPath(), Pref ? Pref->Dir() : QString());
    QString text;
    if (!file.isEmpty())
        ReadSettings(file, text);
    return text;
}
