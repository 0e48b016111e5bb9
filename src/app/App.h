// App: the application object. It owns the shared objects of the whole run (the seams to
// people and desktop, and later the stores, registries and servers) and runs start-up
// (Event_Open) and the opening of documents and windows.
#pragma once

#include "connection/TCPconfig.h"
#include "platform/Seams.h"
#include "prefs/SessionWindowOps.h"
#include "prefs/WindowSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class IPC_Socket;
class NamedMutex;
class QMenuBar;
class QTimer;
class TerminalStore;
class caffeineDrip;
class winTerm;

Q_DECLARE_LOGGING_CATEGORY(lcApp)

class PreferencesNew;
class RecentFiles;
class SessionStore;
class EncodingsStore;
class PortObject;
class SerialPortList;
class QTimer;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    Seams& seams() { return m_seams; }

    // Start-up, after the event loop exists: settles the instance, creates the shared
    // objects, reads the preferences (Event_Open), then opens the documents given on the
    // command line or, without any, a new window (Event_NewDocument).
    void Start();
    // True once start-up asked to quit (wrong preferences version).
    bool quitRequested() const { return m_quitRequested; }
    void Event_Open();
    void Event_NewDocument();

    // ---- Preferences and persistent stores (src/prefs/) ----

    // The stores of the run, made by CreatePrefsStores() at start-up: Pref (with its
    // SetupAppData), mSessionStore and mRecentFiles (with its Load). Connect
    // mRecentFiles' MenuItemSelected to the opening of a recent document.
    void CreatePrefsStores();
    std::shared_ptr<PreferencesNew> Pref;
    std::shared_ptr<SessionStore> mSessionStore;
    std::shared_ptr<RecentFiles> mRecentFiles;
    // A fresh store for a session file, reopening windows through SessionWindows.
    std::shared_ptr<SessionStore> NewSessionStore();

    // Fills the Pref_ properties from the store (first start: asks, then writes the file);
    // WritePrefs puts them all back and writes the file.
    void ReadPrefs();
    void WritePrefs();
    void SetupAppData();
    // The key that scrambles the stored proxy password: "Pref_ProxyPasswordKey" when the
    // preferences file names one, else the key every earlier file was written with.
    QByteArray ProxyScrambleKey() const;

    // Appends the trimmed content of a settings file to text (after a line end); false
    // when it cannot be read, with a warning unless an automation command is running.
    bool ReadSettings(const QString& file, QString& text);
    // The text of "default.QuillmarSettings" or "default.stc", next to the program first,
    // then in the preferences folder; "" when there is none.
    QString ReadDefaultSettings();

    // Filled by the subsystems that own these; an empty one is skipped.
    SessionWindowOps SessionWindows;                 // open a settings file, detach a temp window
    std::function<void()> associateFileTypesHook;    // program path or version changed
    std::function<void()> showPreferencesWindowHook; // modal preferences window at first start
    std::function<void(bool)> showRemoteMenuHook;    // Remote menu shown when the socket is on
    std::function<bool()> scriptIsRunningHook;       // an automation command runs: stay silent

    QString Pref_ExecutableFile;
    QString Pref_Version;
    WindowSettings Pref_WinHelp;
    bool Pref_AutoRefreshSerialPorts = false;
    bool Pref_RestoreLastSession = false;
    bool Pref_SkipSave = false;
    bool Pref_AutoSave = false;
    bool Pref_SmartPause = true;
    bool Pref_DefaultIncludePort = false;
    bool Pref_DefaultIncludeWindowPos = false;
    bool Pref_TxMacroUseFkeys = false;
    bool Pref_HelpUseBrowser = false;
    bool Pref_UseScrollKeys = false;
    bool Pref_DisableShortCuts = false;
    bool Pref_AllowNotifications = false;
    qint64 Pref_PrintMode = 0;
    bool Pref_AvoidUIFlicker = false;
    qint64 Pref_DateTimeFormat = 0;
    bool Pref_RemoteSocketEnable = false;
    qint64 Pref_RemoteSocketPort = 50001;
    bool Pref_HTTPSocketEnable = false;
    qint64 Pref_HTTPSocketPort = 0;
    bool Pref_AppleScriptEnable = false;
    bool Pref_UpdateCheck = false;
    bool Pref_UpdateCheckBeta = false;
    bool Pref_UseProxy = false;
    QString Pref_ProxyIP;
    qint64 Pref_ProxyPort = 0;
    bool Pref_UseProxyAuthentication = false;
    QString Pref_ProxyUsername;
    QString Pref_ProxyPassword;  // plain in memory only; never log it
    QString Pref_UserEmail;
    bool Pref_SkipPortEnumeration = false;
    bool Pref_RemoteSocketUsePollTimer = false;

    // ---- Shared conversions, port and baud-rate lists, file types (src/prefs/, src/system/, src/connection/) ----
    // Hex text, line ends, time stamps and TCP port names (prefs/HexText.h, prefs/TimeStamp.h,
    // connection/TCPconfig.h hold the same functions for code without an App).
    static QString hexadecimal(QByteArrayView bytes);
    static QByteArray plain(QStringView hex);
    static QByteArray plain(QByteArrayView hex);
    static QByteArray CR2CRLF(QByteArrayView text);
    // kind 0 date and time, 1 time, 2 time with ms; format 0 SQL, 1 locale long, 2 locale short.
    // An invalid date stands for now (the clock seam).
    static QString GetTimeStamp(int kind, int format, const QDateTime& date = QDateTime(), int nanosecond = -1);
    static std::optional<TCPconfig> GetTCPconfig(const QString& portName);

    // The 256-colour palette of ANSI escapes, filled by GenerateANSIcolors (prefs/AnsiPalette.h).
    QList<QColor> ANSIcolors;
    void GenerateANSIcolors();
    // The text encodings offered by name (prefs/EncodingsStore.h); built on first use.
    static const EncodingsStore& encodingsStore();

    // Serial ports (prefs/SerialPortList.h): the list, its lookups, and the 1000 ms device
    // monitor that StartDeviceMonitor creates as start-up's last step.
    SerialPortList& serialPortList();
    QList<PortObject>& Ports();
    QStringList& DeviceList();
    void GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    QString GetPortName(qint64 index);
    qint64 GetPortNumber(const QString& name);
    bool IsPortAvailable(const QString& name);
    bool SystemHasPort(const QString& name);
    QTimer* DeviceMonitor = nullptr;
    void StartDeviceMonitor();
    void DeviceMonitorAction();
    void Notify();
    // Baud rates offered by the port settings (prefs/BaudRateList.h), ascending.
    QList<qint64> BaudRates;
    void GetBaudrates();
    SerialPortList* m_serialPortList = nullptr;

    // ---- Application core: documents, sessions, errors, crash report (src/app/) ----
    static constexpr int MajorVersion = 2;
    static constexpr int MinorVersion = 4;
    static constexpr int BugVersion = 0;
    static constexpr int StageCode = 3;  // final release
    static constexpr int NonReleaseVersion = 1425;  // the build number
    static QDateTime BuildDate();
    static bool IsFinal() { return StageCode == 3; }
    // "2.4.0 (Build 1425)"; the long form adds the platform notes.
    static QString VersionString(bool longForm);

    bool AppIsStarting = false;
    QPointer<winTerm> FirstInstance;  // the untouched window opened at start-up
    bool SuppressDialogs = false;
    bool ScriptIsRunning = false;
    bool ExpertMode = false;
    QString NonPrintChar;
    QList<int> npChars;
    QString LastSettingsFolder, LastCaptureFolder, LastSendTextFolder, LastReceiveFolder, LastSaveFolder;
    QString SessionDocument;
    QString PageSetup;
    TerminalStore* mTerminalStore = nullptr;
    QTimer* mQuitTimer = nullptr;

    void Event_OpenDocument(const QString& file);
    void Event_Close();
    void Event_EnableMenuItems(QMenuBar* menuBar);
    void Event_AppearanceChanged();
    // Writes the crash report, shows it and ends the program with a non-zero status.
    bool Event_UnhandledException(const QString& exceptionType);
    bool IsEventImplemented(const QString& name) const;
    // The preferences format check of start-up: any version but 2 shows
    // "\"Preferences\": Incorrect Version", asks to quit and gives false.
    bool CheckPrefsVersion(int version);
    bool crashed() const { return m_crashed; }

    void LoadItem(const QString& file);
    winTerm* ReadFolderItem(const QString& file, bool refresh);
    winTerm* NewTerminal();
    void ClearFirstInstance(winTerm* term);
    void CloseFirstInstance();
    void OpenRecentDocument(const QString& file);
    void DoNew();
    void DoOpen();
    winTerm* GetWindowFromID(int id) const;

    // Icon types: 0 none, 1 note, 2 caution, 3 stop.
    void ErrorMessage(const QString& title, const QString& message, const QString& explanation, winTerm* term,
                      bool asNotification, int iconType);
    void DoQuit();
    void QuitApp();
    bool DoSaveSession(bool saveAs);
    void DoLoadSession();
    void LoadSession(const QString& file);
    void DoHelp(const QString& topic);
    // The help page "Help/index.html" in the resources folder.
    static QString HelpFile();
    static QString ResourcesFolder();

    static double ScalingFactor(QWidget* window);
    static void setAutomaticQuoteSubstitutionEnabled(QWidget* textArea, bool on);
    static void setAutomaticTextReplacementEnabled(QWidget* textArea, bool on);
    static void setAutomaticDashSubstitutionEnabled(QWidget* textArea, bool on);
    static void AdjustControlHeights(QWidget* window);
    void UpdateDockIcon();

    // Application menu handlers; each returns true. HandleMenuCommand runs one by its item
    // name ("FileNewTerm", ...) and is false for a name that is not the application's.
    bool _AppleAbout_Action();
    bool _FileNewTerm_Action();
    bool _FilePreferences_Action();
    bool _FileOpen_Action();
    bool _HelpHelp_Action();
    bool _HelpDonate_Action();
    bool _HelpVisitWebsite_Action();
    bool _HelpCheckforUpdate_Action();
    bool _FileCloseAll_Action();
    bool _SessionOpenSession_Action();
    bool _SessionSaveSession_Action();
    bool _SessionSaveSessionAs_Action();
    bool _SessionShowSessionLocation_Action();
    bool HandleMenuCommand(const QString& itemName);
    static QStringList applicationMenuItems();
    // Addresses the Help menu opens; settings, neutral until the user's settings set them.
    QUrl WebsiteUrl;
    QUrl DonationUrl;

protected:
    bool notify(QObject* receiver, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    bool isLaterInstance();
    winTerm* createTerminal();
    // Links to the preferences and stores.
    bool restoreLastSessionAtStart() const;
    bool loadLastSession();
    void addRecentFile(const QString& file);
    bool notificationsAllowed() const;
    bool helpUsesBrowser() const;
    bool m_crashed = false;
    bool m_inCrash = false;
    bool m_quitRequested = false;

public:

    // ---- Single instance and system integration (src/system/) ----
    std::unique_ptr<NamedMutex> mMutex;  // held by the first instance until Event_Close
    IPC_Socket* mIPCSocketSubclass = nullptr;
    QTimer* mIPC_SocketTimer = nullptr;  // single shot, 1 ms: IPCSocket_Listen
    caffeineDrip* redbull = nullptr;     // never assigned
    static constexpr int IPCConnectWaitMs = 3000;  // 180 ticks
    void IPCSocket_Listen();
    bool isFirstInstance() const;

private:
    Seams m_seams;
};
