// App's reading of connection-settings files and of the default settings.
#include "app/App.h"

#include "platform/Prompter.h"
#include "prefs/PreferencesNew.h"
#include "prefs/SettingsFileReader.h"

// A failure is returned as false in any case; the message box is left out while a script runs, so
// the script isn't held up by it.
bool App::ReadSettings(const QString& file, QString& text)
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
        seams().prompter().message(m);
    }
    return false;
}

// With no default file found the text stays empty. The result of ReadSettings is not passed on, so
// callers see only the text.
QString App::ReadDefaultSettings()
{
    const QString file = defaultSettingsFile(applicationDirPath(), Pref ? Pref->Dir() : QString());
    QString text;
    if (!file.isEmpty())
        ReadSettings(file, text);
    return text;
}
