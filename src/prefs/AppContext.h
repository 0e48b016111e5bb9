// AppContext: the application's shared state and services as every layer below the
// application sees them: the preferences (the Pref_ fields) and their stores, the
// serial-port and baud-rate lists with the device monitor, the shared tables and flags,
// and the few application services a window asks for (error display, the window registry
// and lookup by window ID).
// The application object derives from it and installs itself; code below the application
// calls AppContext::current(), which is null only before the application exists.
#pragma once

#include "prefs/SessionWindowOps.h"
#include "prefs/WindowSettings.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class PortObject;
class PreferencesNew;
class QTimer;
class RecentFiles;
class SerialPortList;
class SessionStore;
class WindowRegistry;
class winTerm;

class AppContext {
public:
    AppContext();
    virtual ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext* current();

    // ---- Services the application provides ----
    // Icon types: 0 none, 1 note, 2 caution, 3 stop.
    virtual void ErrorMessage(const QString& title, const QString& message, const QString& explanation, winTerm* term,
                              bool asNotification, int iconType) = 0;
    // The window is no longer the untouched one opened at start-up.
    virtual void ClearFirstInstance(winTerm* term) = 0;
    virtual winTerm* GetWindowFromID(int id) const = 0;
    // The one list of the windows, their kinds, window IDs and order (ui/WindowRegistry.h),
    // which the application makes before any window; none before it and after it.
    virtual WindowRegistry* windowRegistry() const { return nullptr; }
    // A new terminal window with the default settings; never none.
    virtual winTerm* NewTerminal() = 0;
    // The window that shows a settings file: one already showing it, else a new window
    // loading it (refresh: redrawn afterwards). None for no file, a missing file or one
    // that cannot be read.
    virtual winTerm* ReadFolderItem(const QString& file, bool refresh) = 0;
    // Quits 100 ms later, asking nothing; returns at once.
    virtual void DoQuit() = 0;
    // Opens the help at a topic (App shows it; nothing here).
    virtual void DoHelp(const QString& topic) { Q_UNUSED(topic); }
    // Starts or stops the remote-control socket and the HTTP command server from the
    // preferences (App runs them; nothing here).
    virtual void InitializeRemoteSocket() {}
    virtual void InitializeHTTPSocket() {}
    // The menu-shortcut switch of every main menu bar (App runs it; nothing here).
    virtual void DisableShortCuts() {}
    virtual void EnableShortCuts() {}

    // ---- Preferences and persistent stores (AppContext_prefs.cpp) ----

    // The stores of the run, made by CreatePrefsStores() at start-up: Pref (with its
    // SetupAppData), mSessionStore and mRecentFiles (with its Load).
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
    std::function<QString()> localIPHook;            // the address the remote-control servers offer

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
    QString Pref_UpdateServer = QStringLiteral("https://quillmar.example.invalid");  // "/version/…" below it
    bool Pref_UseProxy = false;
    QString Pref_ProxyIP;
    qint64 Pref_ProxyPort = 0;
    bool Pref_UseProxyAuthentication = false;
    QString Pref_ProxyUsername;
    QString Pref_ProxyPassword;  // plain in memory only; never log it
    QString Pref_UserEmail;
    bool Pref_SkipPortEnumeration = false;
    bool Pref_RemoteSocketUsePollTimer = false;
    // The page the preferences window showed when it last closed; for the run only.
    qint64 Pref_LastPrefTab = 0;
    // Both servers listen on every interface instead of the loopback address only.
    bool Pref_RemoteAllInterfaces = false;

    // ---- Serial ports and baud rates (AppContext_ports.cpp) ----
    // The list, its lookups, and the 1000 ms device monitor that StartDeviceMonitor
    // creates as start-up's last step.
    SerialPortList& serialPortList();
    QList<PortObject>& Ports();
    QStringList& DeviceList();
    void GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    // Start-up's scan waits until the first window is shown: DeferSerialPortScan marks it
    // due, CompleteSerialPortScan runs it (and shows its warnings) at a point where a message
    // may be shown. Any use of the list before then runs the due scan first, silently; its
    // warning waits for CompleteSerialPortScan. HoldSerialPortScan keeps even those uses from
    // scanning, which then see an empty list: App::Start holds it while the first window is
    // built, whose settings are applied again once the scan is done.
    void DeferSerialPortScan(bool showWarnings);
    void HoldSerialPortScan() { m_portScanHeld = true; }
    void CompleteSerialPortScan();
    QString GetPortName(qint64 index);
    qint64 GetPortNumber(const QString& name);
    bool IsPortAvailable(const QString& name);
    bool SystemHasPort(const QString& name);
    QTimer* DeviceMonitor = nullptr;
    void StartDeviceMonitor();
    void DeviceMonitorAction();
    void Notify();
    // Baud rates offered by the port settings, ascending.
    QList<qint64> BaudRates;
    void GetBaudrates();

    // The 256-colour palette of ANSI escapes, filled by GenerateANSIcolors.
    QList<QColor> ANSIcolors;
    void GenerateANSIcolors();

    // ---- Shared state of the run ----
    bool AppIsStarting = false;
    bool SuppressDialogs = false;
    bool ScriptIsRunning = false;
    bool ExpertMode = false;
    QString NonPrintChar;
    QList<int> npChars;
    QString LastSettingsFolder, LastCaptureFolder, LastSendTextFolder, LastReceiveFolder, LastSaveFolder;
    QString SessionDocument;
    QString PageSetup;
    // Addresses the Help menu, the About window and the update check open; neutral until
    // the user's settings set them.
    QUrl WebsiteUrl;
    QUrl DonationUrl;

private:
    std::unique_ptr<SerialPortList> m_serialPortList;
    bool m_portScanDue = false;
    bool m_portScanWarns = false;
    bool m_portScanHeld = false;
    int m_portScanWarning = 0;  // SerialPortList::ScanWarning of the deferred scan, not yet shown
    std::unique_ptr<QTimer> m_deviceMonitor;
};
