// The application's preferences: the table of preference keys, reading them into the Pref_ properties
// at start (AppContext::ReadPrefs) and writing them back (AppContext::WritePrefs), and the stores the
// application owns for the run.
#include "prefs/AppContext.h"

#include "platform/KeyboardState.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "formats/AnsiPalette.h"
#include "prefs/PreferencesNew.h"
#include "prefs/PrefsMessages.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "system/EncodingUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <variant>

namespace {

// Keeps the user's preferences in step between the Pref_ fields and the preferences file. A table
// pairs each key with a pointer to its field and a default, and ReadPrefs and WritePrefs walk that
// table, so both handle the same keys in the same order. CreatePrefsStores sets up the file store
// first, because the session store and the recent files take their folder from it. ReadPrefs also
// handles a reset with Shift held, a changed program path or version, and the offer made when no
// preferences could be read. The constructor registers the object that every current() here
// returns.
const QString kAppName = QStringLiteral("Quillmar");
// Has no row in prefKeys(), so WritePrefs never puts a value for it; ProxyScrambleKey only looks
// it up.
const QString kScrambleKeyKey = QStringLiteral("Pref_ProxyPasswordKey");

// Scrambled values pass through unscramble on reading and scramble on writing. Only the QString
// branches look at this, so it has no effect on a row of another type.
enum class Stored { Plain, Scrambled };

struct PrefKey {
    QString key;
    // The type of the member pointer chooses the conversion in ReadPrefs and WritePrefs. A field
    // of a new type needs an alternative here and a branch in both visitors.
    std::variant<bool AppPrefs::*, qint64 AppPrefs::*, QString AppPrefs::*, WindowSettings AppPrefs::*> field;
    QVariant def;
    Stored stored = Stored::Plain;
};

// Read and written in this order; on a first start the file lists them in it too.
const QList<PrefKey>& prefKeys()
{
    // Built once, on the first call. These defaults replace the initialisers in AppPrefs as soon
    // as ReadPrefs runs: Pref_RemoteSocketPort starts as 50001 and becomes 51413 when the file
    // gives no usable value. The key is the name in the file and can differ from the field, as
    // DisableShortCuts does, so renaming a key loses the value users have saved. Pref_WinHelp has
    // an empty default because GetWin takes none.
    static const QList<PrefKey> keys = {
        {QStringLiteral("ExecutableFile"), &AppPrefs::Pref_ExecutableFile, QString()},
        {QStringLiteral("Pref_Version"), &AppPrefs::Pref_Version, QString()},
        {QStringLiteral("Pref_WinHelp"), &AppPrefs::Pref_WinHelp, QVariant()},
        {QStringLiteral("Pref_AutoRefreshSerialPorts"), &AppPrefs::Pref_AutoRefreshSerialPorts, true},
        {QStringLiteral("Pref_RestoreLastSession"), &AppPrefs::Pref_RestoreLastSession, false},
        {QStringLiteral("Pref_SkipSave"), &AppPrefs::Pref_SkipSave, false},
        {QStringLiteral("Pref_AutoSave"), &AppPrefs::Pref_AutoSave, false},
        {QStringLiteral("Pref_SmartPause"), &AppPrefs::Pref_SmartPause, true},
        {QStringLiteral("Pref_DefaultIncludePort"), &AppPrefs::Pref_DefaultIncludePort, false},
        {QStringLiteral("Pref_DefaultIncludeWindowPos"), &AppPrefs::Pref_DefaultIncludeWindowPos, false},
        {QStringLiteral("Pref_TxMacroUseFkeys"), &AppPrefs::Pref_TxMacroUseFkeys, false},
        {QStringLiteral("Pref_HelpUseBrowser"), &AppPrefs::Pref_HelpUseBrowser, true},
        {QStringLiteral("Pref_UseScrollKeys"), &AppPrefs::Pref_UseScrollKeys, false},
        {QStringLiteral("DisableShortCuts"), &AppPrefs::Pref_DisableShortCuts, false},
        {QStringLiteral("Pref_AllowNotifications"), &AppPrefs::Pref_AllowNotifications, false},
        {QStringLiteral("Pref_PrintMode"), &AppPrefs::Pref_PrintMode, qint64(0)},
        {QStringLiteral("Pref_AvoidUIFlicker"), &AppPrefs::Pref_AvoidUIFlicker, false},
        {QStringLiteral("Pref_DateTimeFormat"), &AppPrefs::Pref_DateTimeFormat, qint64(0)},
        {QStringLiteral("Pref_RemoteSocketEnable"), &AppPrefs::Pref_RemoteSocketEnable, false},
        {QStringLiteral("Pref_RemoteSocketPort"), &AppPrefs::Pref_RemoteSocketPort, qint64(51413)},
        {QStringLiteral("Pref_HTTPSocketEnable"), &AppPrefs::Pref_HTTPSocketEnable, false},
        {QStringLiteral("Pref_HTTPSocketPort"), &AppPrefs::Pref_HTTPSocketPort, qint64(8080)},
        {QStringLiteral("Pref_AppleScriptEnable"), &AppPrefs::Pref_AppleScriptEnable, false},
        {QStringLiteral("Pref_UpdateCheck"), &AppPrefs::Pref_UpdateCheck, false},
        {QStringLiteral("Pref_UpdateCheckBeta"), &AppPrefs::Pref_UpdateCheckBeta, false},
        {QStringLiteral("Pref_UseProxy"), &AppPrefs::Pref_UseProxy, false},
        {QStringLiteral("Pref_ProxyIP"), &AppPrefs::Pref_ProxyIP, QString()},
        {QStringLiteral("Pref_ProxyPort"), &AppPrefs::Pref_ProxyPort, qint64(8080)},
        {QStringLiteral("Pref_UseProxyAuthentication"), &AppPrefs::Pref_UseProxyAuthentication, false},
        {QStringLiteral("Pref_ProxyUsername"), &AppPrefs::Pref_ProxyUsername, QString()},
        {QStringLiteral("Pref_ProxyPassword"), &AppPrefs::Pref_ProxyPassword, QString(), Stored::Scrambled},
        {QStringLiteral("UserEmail"), &AppPrefs::Pref_UserEmail, QString()},
        {QStringLiteral("SkipPortEnumeration"), &AppPrefs::Pref_SkipPortEnumeration, false},
        {QStringLiteral("Pref_RemoteSocketUsePollTimer"), &AppPrefs::Pref_RemoteSocketUsePollTimer, false},
        {QStringLiteral("Pref_RemoteAllInterfaces"), &AppPrefs::Pref_RemoteAllInterfaces, false},
        {QStringLiteral("Pref_UpdateServer"), &AppPrefs::Pref_UpdateServer, QStringLiteral("https://quillmar.example.invalid")},
    };
    return keys;
}

// Values come back from the file as texts; anything unreadable keeps the default.
bool toBool(const QVariant& v, bool def)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Case and outer spaces don't matter, so " true " gives true. Other texts, such as "1" or an
    // empty one, fall through to the default.
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

qint64 toInt(const QVariant& v, qint64 def)
{
    bool ok = false;
    // Texts are trimmed first, so " 8080 " gives 8080. For "80x", an empty text or a number too
    // large for 64 bits, ok becomes false and the default is returned.
    const qint64 n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    return ok ? n : def;
}

QString scramble(const QString& password, const QByteArray& key)
{
    // The scrambled bytes need not be valid text, so they are stored as base64.
    const QByteArray base64 = EncodingUtils::EncryptString(password.toUtf8(), key).toBase64();
    QStringList lines;
    // Splits the base64 into lines of 76 characters. For example, 100 bytes make 136 characters,
    // stored as one line of 76 and one of 60. Empty base64 gives no lines and so an empty text.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines << QString::fromLatin1(base64.mid(i, 76));
    return lines.join(QLatin1Char('\n'));
}

QString unscramble(const QString& stored, const QByteArray& key)
{
    QByteArray base64 = stored.toLatin1();
    // Takes out the line breaks that scramble put in, along with carriage returns and spaces.
    base64.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    // Calls the same EncryptString as scramble, so the round trip relies on that function undoing
    // itself when given the same key. With another key the result is not the saved password.
    return QString::fromUtf8(EncodingUtils::EncryptString(QByteArray::fromBase64(base64), key));
}

} // namespace

namespace {
AppContext* g_current = nullptr;
}

AppContext::AppContext()
{
    g_current = this;
}

AppContext::~AppContext()
{
    // Clears the pointer only if it still refers to this object, so destroying an older context
    // leaves a newer one registered.
    if (g_current == this)
        g_current = nullptr;
}

AppContext* AppContext::current()
{
    return g_current;
}

// Defined here because turning the AppContext pointer into one to its base needs the full class,
// which AppPrefs.h does not include. A null pointer stays null in the conversion. The two
// functions below work the same way.
AppPrefs* AppPrefs::current()
{
    return g_current;
}

AppServices* AppServices::current()
{
    return g_current;
}

AppPorts* AppPorts::current()
{
    return g_current;
}

void AppContext::GenerateANSIcolors()
{
    ANSIcolors = ansiPalette();
}

void AppContext::CreatePrefsStores()
{
    // Must come first: NewSessionStore and RecentFiles below both ask Pref for its folder.
    Pref = std::make_shared<PreferencesNew>(kAppName);
    Pref->SetupAppData();
    mSessionStore = NewSessionStore();
    mRecentFiles = std::make_shared<RecentFiles>(Pref->Dir());
    mRecentFiles->Load();
}

std::shared_ptr<SessionStore> AppContext::NewSessionStore()
{
    // Forwards at call time, so windows opened later see hooks filled after creation.
    SessionWindowOps ops;
    // The hooks capture this context, so it must outlive every use of the store. An unset
    // openDocument hook gives a null window, and an unset detachFromTemp does nothing.
    ops.openDocument = [this](const QString& path) -> QWidget* {
        return SessionWindows.openDocument ? SessionWindows.openDocument(path) : nullptr;
    };
    ops.detachFromTemp = [this](QWidget* window, const QString& name) {
        if (SessionWindows.detachFromTemp)
            SessionWindows.detachFromTemp(window, name);
    };
    // Each call makes a separate store; only CreatePrefsStores keeps one in mSessionStore. Without
    // Pref the store gets an empty folder name.
    return std::make_shared<SessionStore>(Pref ? Pref->Dir() : QString(), ops);
}

QByteArray AppContext::ProxyScrambleKey() const
{
    // A missing or empty entry, or no Pref at all, leads to the built-in default key. Changing the
    // entry while a scrambled password is stored makes that password unreadable.
    const QString configured = Pref ? Pref->Peek(kScrambleKeyKey).toString() : QString();
    return configured.isEmpty() ? QByteArray(EncodingUtils::kDefaultScrambleKey) : configured.toUtf8();
}

void AppContext::SetupAppData()
{
    if (Pref)
        Pref->SetupAppData();
}

void AppContext::ReadPrefs()
{
    // Lets preferences be read even if CreatePrefsStores has not run; the other stores may then be
    // null, hence the checks below.
    if (!Pref)
        Pref = std::make_shared<PreferencesNew>(kAppName);
    // Noted before anything touches the file. The end of this method needs it to tell a missing
    // file from one that failed to read.
    const bool fileWasThere = !Pref->PrefsFile().isEmpty() && QFile::exists(Pref->PrefsFile());
    const bool read = Pref->ReadFile();

    // The tests run left to right, so the question appears only when a file was read and Shift is
    // held.
    if (read && Seams::current().keyboard().shift()
        && prefsMsgBox(QStringLiteral("Do you want to revert to the application default settings?\n\n"
                                      "The current application preferences will be overwritten."),
                       33, QStringLiteral("Quillmar - Reset Settings?"))
               == 1) {
        Pref->DeleteFile();
        // Deleting the file leaves the loaded values in memory, so they are cleared too; otherwise
        // the reads below would bring the old settings back.
        Pref->Clear();
        Pref->DeletePagePrefsFile();
        if (mSessionStore)
            mSessionStore->DeleteLastSession();
        if (mRecentFiles)
            mRecentFiles->Delete();
        // An empty path makes QDir mean the current directory, and the two removals would then hit
        // files there.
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
    // Either difference is enough, so moving the program or updating it calls the hook again. The
    // new values are only in memory here.
    if (Pref_ExecutableFile != executable || Pref_Version != version) {
        Pref_ExecutableFile = executable;
        Pref_Version = version;
        if (associateFileTypesHook)
            associateFileTypesHook();
    }

    // Fetched after the possible reset, so it comes from the same contents as the values read
    // below.
    const QByteArray key = ProxyScrambleKey();
    for (const PrefKey& k : prefKeys()) {
        // Reading these again would put the stored path and version back over the current ones set
        // above.
        if (k.key == QLatin1String("ExecutableFile") || k.key == QLatin1String("Pref_Version"))
            continue;  // read above, before the change check
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                if constexpr (std::is_same_v<T, WindowSettings>) {
                    this->*field = Pref->GetWin(k.key);
                } else if constexpr (std::is_same_v<T, bool>) {
                    // The table's default is passed twice: to Get for a missing key, and to toBool
                    // for a value that cannot be understood.
                    this->*field = toBool(Pref->Get(k.key, k.def), k.def.toBool());
                } else if constexpr (std::is_same_v<T, qint64>) {
                    this->*field = toInt(Pref->Get(k.key, k.def), k.def.toLongLong());
                } else {
                    const QString text = Pref->Get(k.key, k.def).toString();
                    this->*field = k.stored == Stored::Scrambled ? unscramble(text, key) : text;
                }
            },
            k.field);
    }

    // This is still true after a reset, so a reset neither makes the offer below nor writes a file
    // here.
    if (read)
        return;
    Prompter::Message offer;
    offer.title = kAppName;
    offer.text = QStringLiteral("Preferences for Quillmar have not been set yet. Do you wish to set the preferences now?");
    offer.explanation = QStringLiteral("You can always set the preferences later via the \"Preferences...\" menu item.");
    offer.buttons = {QStringLiteral("Set Preferences"), QStringLiteral("Use Defaults")};
    offer.icon = Prompter::Icon::Question;
    // The answer is compared with 0, the position of "Set Preferences" in the button list. Without
    // the hook the defaults simply stay in use.
    if (Seams::current().prompter().message(offer) == 0 && showPreferencesWindowHook)
        showPreferencesWindowHook();
    // A file that is there but could not be read stays until the preferences are saved.
    if (!fileWasThere)
        Pref->WriteFile();
}

void AppContext::WritePrefs()
{
    if (!Pref)
        Pref = std::make_shared<PreferencesNew>(kAppName);
    // The same lookup as in ReadPrefs, so what is scrambled here can be read at the next start.
    const QByteArray key = ProxyScrambleKey();
    for (const PrefKey& k : prefKeys()) {
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                // The reverse of the visitor in ReadPrefs. The password field is scrambled on its
                // way into Pref and stays plain in memory.
                if constexpr (std::is_same_v<T, WindowSettings>)
                    Pref->PutWin(k.key, this->*field);
                else if constexpr (std::is_same_v<T, QString>)
                    Pref->Put(k.key, k.stored == Stored::Scrambled ? scramble(this->*field, key) : this->*field);
                else
                    Pref->Put(k.key, this->*field);
            },
            k.field);
    }
    // Written once, after every value has been put, so the file gets the whole set together.
    Pref->WriteFile();
    if (showRemoteMenuHook)
        showRemoteMenuHook(Pref_RemoteSocketEnable);
}
