// App's preferences: the table of preference keys, reading them into the Pref_ properties
// at start (App::ReadPrefs) and writing them back (App::WritePrefs), and the stores the
// application owns for the run.
#include "app/App.h"

#include "platform/KeyboardState.h"
#include "platform/Prompter.h"
#include "prefs/PreferencesNew.h"
#include "prefs/PrefsMessages.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "system/EncodingUtils.h"

#include <QDir>
#include <QFile>
#include <variant>

namespace {

const QString kAppName = QStringLiteral("Quillmar");
// This key is looked up but has no row in prefKeys(), so WritePrefs leaves it alone.
const QString kScrambleKeyKey = QStringLiteral("Pref_ProxyPasswordKey");

enum class Stored { Plain, Scrambled };

// One row ties a key in the file to an App member. The type of the member pointer chooses how the
// value is converted on reading and stored on writing. The key need not match the member's name:
// DisableShortCuts goes with Pref_DisableShortCuts.
struct PrefKey {
    QString key;
    std::variant<bool App::*, qint64 App::*, QString App::*, WindowSettings App::*> field;
    // Handed to Get for an absent key and again to toBool or toInt for text they can't parse. The
    // WindowSettings row leaves it empty, since GetWin takes no default.
    QVariant def;
    Stored stored = Stored::Plain;
};

// Read and written in this order; on a first start the file lists them in it too.
const QList<PrefKey>& prefKeys()
{
    static const QList<PrefKey> keys = {
        {QStringLiteral("ExecutableFile"), &App::Pref_ExecutableFile, QString()},
        {QStringLiteral("Pref_Version"), &App::Pref_Version, QString()},
        {QStringLiteral("Pref_WinHelp"), &App::Pref_WinHelp, QVariant()},
        {QStringLiteral("Pref_AutoRefreshSerialPorts"), &App::Pref_AutoRefreshSerialPorts, true},
        {QStringLiteral("Pref_RestoreLastSession"), &App::Pref_RestoreLastSession, false},
        {QStringLiteral("Pref_SkipSave"), &App::Pref_SkipSave, false},
        {QStringLiteral("Pref_AutoSave"), &App::Pref_AutoSave, false},
        {QStringLiteral("Pref_SmartPause"), &App::Pref_SmartPause, true},
        {QStringLiteral("Pref_DefaultIncludePort"), &App::Pref_DefaultIncludePort, false},
        {QStringLiteral("Pref_DefaultIncludeWindowPos"), &App::Pref_DefaultIncludeWindowPos, false},
        {QStringLiteral("Pref_TxMacroUseFkeys"), &App::Pref_TxMacroUseFkeys, false},
        {QStringLiteral("Pref_HelpUseBrowser"), &App::Pref_HelpUseBrowser, true},
        {QStringLiteral("Pref_UseScrollKeys"), &App::Pref_UseScrollKeys, false},
        {QStringLiteral("DisableShortCuts"), &App::Pref_DisableShortCuts, false},
        {QStringLiteral("Pref_AllowNotifications"), &App::Pref_AllowNotifications, false},
        {QStringLiteral("Pref_PrintMode"), &App::Pref_PrintMode, qint64(0)},
        {QStringLiteral("Pref_AvoidUIFlicker"), &App::Pref_AvoidUIFlicker, false},
        {QStringLiteral("Pref_DateTimeFormat"), &App::Pref_DateTimeFormat, qint64(0)},
        {QStringLiteral("Pref_RemoteSocketEnable"), &App::Pref_RemoteSocketEnable, false},
        {QStringLiteral("Pref_RemoteSocketPort"), &App::Pref_RemoteSocketPort, qint64(51413)},
        {QStringLiteral("Pref_HTTPSocketEnable"), &App::Pref_HTTPSocketEnable, false},
        {QStringLiteral("Pref_HTTPSocketPort"), &App::Pref_HTTPSocketPort, qint64(8080)},
        {QStringLiteral("Pref_AppleScriptEnable"), &App::Pref_AppleScriptEnable, false},
        {QStringLiteral("Pref_UpdateCheck"), &App::Pref_UpdateCheck, false},
        {QStringLiteral("Pref_UpdateCheckBeta"), &App::Pref_UpdateCheckBeta, false},
        {QStringLiteral("Pref_UseProxy"), &App::Pref_UseProxy, false},
        {QStringLiteral("Pref_ProxyIP"), &App::Pref_ProxyIP, QString()},
        {QStringLiteral("Pref_ProxyPort"), &App::Pref_ProxyPort, qint64(8080)},
        {QStringLiteral("Pref_UseProxyAuthentication"), &App::Pref_UseProxyAuthentication, false},
        {QStringLiteral("Pref_ProxyUsername"), &App::Pref_ProxyUsername, QString()},
        {QStringLiteral("Pref_ProxyPassword"), &App::Pref_ProxyPassword, QString(), Stored::Scrambled},
        {QStringLiteral("UserEmail"), &App::Pref_UserEmail, QString()},
        {QStringLiteral("SkipPortEnumeration"), &App::Pref_SkipPortEnumeration, false},
        {QStringLiteral("Pref_RemoteSocketUsePollTimer"), &App::Pref_RemoteSocketUsePollTimer, false},
    };
    return keys;
}

// Values come back from the file as texts; anything unreadable keeps the default.
bool toBool(const QVariant& v, bool def)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Only the two words count, in any letter case and with blanks around them: " true " gives
    // true, while "1" or "yes" gives def.
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

// Gives def when the conversion fails. The text " 8080 " is trimmed and gives 8080; "80x" fails as
// a whole instead of giving 80.
qint64 toInt(const QVariant& v, qint64 def)
{
    bool ok = false;
    const qint64 n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    return ok ? n : def;
}

// The password's UTF-8 bytes go through EncryptString and then Base64, which is broken into lines
// of at most 76 characters. Base64 of 100 characters becomes two lines, of 76 and 24; empty Base64
// gives an empty string.
QString scramble(const QString& password, const QByteArray& key)
{
    const QByteArray base64 = EncodingUtils::EncryptString(password.toUtf8(), key).toBase64();
    QStringList lines;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines << QString::fromLatin1(base64.mid(i, 76));
    return lines.join(QLatin1Char('\n'));
}

// Takes the steps of scramble in reverse: join the lines, decode the Base64, then run
// EncryptString with the same key. There is no separate decrypt call, so both directions depend on
// EncryptString undoing itself.
QString unscramble(const QString& stored, const QByteArray& key)
{
    QByteArray base64 = stored.toLatin1();
    base64.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    return QString::fromUtf8(EncodingUtils::EncryptString(QByteArray::fromBase64(base64), key));
}

} // namespace

// Pref comes first because the session store and the recent files list are both built with
// Pref->Dir().
void App::CreatePrefsStores()
{
    Pref = std::make_shared<PreferencesNew>(kAppName);
    Pref->SetupAppData();
    mSessionStore = NewSessionStore();
    mRecentFiles = std::make_shared<RecentFiles>(Pref->Dir());
    mRecentFiles->Load();
}

// Without a Pref the store gets an empty directory. Both lambdas hold this, so the App has to
// outlive them.
std::shared_ptr<SessionStore> App::NewSessionStore()
{
    // Forwards at call time, so windows opened later see hooks filled after creation.
    SessionWindowOps ops;
    ops.openDocument = [this](const QString& path) -> QWidget* {
        return SessionWindows.openDocument ? SessionWindows.openDocument(path) : nullptr;
    };
    ops.detachFromTemp = [this](QWidget* window, const QString& name) {
        if (SessionWindows.detachFromTemp)
            SessionWindows.detachFromTemp(window, name);
    };
    return std::make_shared<SessionStore>(Pref ? Pref->Dir() : QString(), ops);
}

// A missing or empty setting gives the default key. ReadPrefs and WritePrefs both take the key
// from here, which keeps the two directions matched as long as the setting doesn't change in
// between.
QByteArray App::ProxyScrambleKey() const
{
    const QString configured = Pref ? Pref->Peek(kScrambleKeyKey).toString() : QString();
    return configured.isEmpty() ? QByteArray(EncodingUtils::kDefaultScrambleKey) : configured.toUtf8();
}

void App::SetupAppData()
{
    if (Pref)
        Pref->SetupAppData();
}

// The order matters: read the file, offer a reset, compare the stored program path and version
// with the running ones, then load the other rows of prefKeys(). When ReadFile fails, the method
// ends with an offer to set the preferences.
void App::ReadPrefs()
{
    if (!Pref)
        Pref = std::make_shared<PreferencesNew>(kAppName);
    // Noted up front so that the end of the method can tell a missing file, which it creates, from
    // one that exists but failed to read.
    const bool fileWasThere = !Pref->PrefsFile().isEmpty() && QFile::exists(Pref->PrefsFile());
    const bool read = Pref->ReadFile();

    // The tests run left to right: the Shift key matters only once a file was read, and the
    // question appears only while it is held. An answer other than 1 skips the reset.
    if (read && seams().keyboard().shift()
        && prefsMsgBox(QStringLiteral("Do you want to revert to the application default settings?\n\n"
                                      "The current application preferences will be overwritten."),
                       33, QStringLiteral("Quillmar - Reset Settings?"))
               == 1) {
        // The reset comes before the first Get below, so the fields are loaded after Pref was
        // cleared. The two stores are checked because this method doesn't depend on
        // CreatePrefsStores having run.
        Pref->DeleteFile();
        Pref->Clear();
        Pref->DeletePagePrefsFile();
        if (mSessionStore)
            mSessionStore->DeleteLastSession();
        if (mRecentFiles)
            mRecentFiles->Delete();
        // An empty path would make QDir mean the working directory, and files of these names would
        // be deleted there.
        if (!Pref->Dir().isEmpty()) {
            const QDir dir(Pref->Dir());
            QFile::remove(dir.filePath(QStringLiteral("default.stc")));
            QFile::remove(dir.filePath(QStringLiteral("default.QuillmarSettings")));
        }
    }

    Pref_ExecutableFile = Pref->Get(QStringLiteral("ExecutableFile"), QString()).toString();
    Pref_Version = Pref->Get(QStringLiteral("Pref_Version"), QString()).toString();
    const QString executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    const QString version = QCoreApplication::applicationVersion();
    // A difference in either value runs the association hook again, so it follows a program that
    // was moved or updated. With nothing stored the path is empty and counts as a difference.
    if (Pref_ExecutableFile != executable || Pref_Version != version) {
        Pref_ExecutableFile = executable;
        Pref_Version = version;
        if (associateFileTypesHook)
            associateFileTypesHook();
    }

    const QByteArray key = ProxyScrambleKey();
    for (const PrefKey& k : prefKeys()) {
        // Loading these two again would put the stored values back over the ones just replaced.
        if (k.key == QLatin1String("ExecutableFile") || k.key == QLatin1String("Pref_Version"))
            continue;  // read above, before the change check
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                if constexpr (std::is_same_v<T, WindowSettings>) {
                    this->*field = Pref->GetWin(k.key);
                } else if constexpr (std::is_same_v<T, bool>) {
                    this->*field = toBool(Pref->Get(k.key, k.def), k.def.toBool());
                } else if constexpr (std::is_same_v<T, qint64>) {
                    // With "abc" stored for Pref_HTTPSocketPort, toInt fails and the field gets
                    // the row's 8080.
                    this->*field = toInt(Pref->Get(k.key, k.def), k.def.toLongLong());
                } else {
                    const QString text = Pref->Get(k.key, k.def).toString();
                    this->*field = k.stored == Stored::Scrambled ? unscramble(text, key) : text;
                }
            },
            k.field);
    }

    // A reset leaves read true, so the offer below is made only when ReadFile failed.
    if (read)
        return;
    Prompter::Message offer;
    offer.title = kAppName;
    offer.text = QStringLiteral("Preferences for Quillmar have not been set yet. Do you wish to set the preferences now?");
    offer.explanation = QStringLiteral("You can always set the preferences later via the \"Preferences...\" menu item.");
    offer.buttons = {QStringLiteral("Set Preferences"), QStringLiteral("Use Defaults")};
    offer.icon = Prompter::Icon::Question;
    // Result 0 stands for the first label, "Set Preferences", so the order of the buttons matters.
    // The fields are already filled when the hook runs.
    if (seams().prompter().message(offer) == 0 && showPreferencesWindowHook)
        showPreferencesWindowHook();
    // A file that is there but could not be read stays until the preferences are saved.
    if (!fileWasThere)
        Pref->WriteFile();
}

// Puts the rows of prefKeys() into Pref, the program path and version included, and writes the
// file once after the last one. A call before ReadPrefs would store whatever the fields hold at
// that point.
void App::WritePrefs()
{
    if (!Pref)
        Pref = std::make_shared<PreferencesNew>(kAppName);
    const QByteArray key = ProxyScrambleKey();
    for (const PrefKey& k : prefKeys()) {
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                if constexpr (std::is_same_v<T, WindowSettings>)
                    Pref->PutWin(k.key, this->*field);
                else if constexpr (std::is_same_v<T, QString>)
                    Pref->Put(k.key, k.stored == Stored::Scrambled ? scramble(this->*field, key) : this->*field);
                else
                    Pref->Put(k.key, this->*field);
            },
            k.field);
    }
    Pref->WriteFile();
    if (showRemoteMenuHook)
        showRemoteMenuHook(Pref_RemoteSocketEnable);
}
