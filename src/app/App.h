// App: the application object. It owns the shared objects of the whole run (the seams to
// people and desktop, and later the stores, registries and servers) and runs start-up
// (Event_Open) and the opening of documents and windows.
#pragma once

#include "connection/TCPconfig.h"
#include "platform/Seams.h"
#include "prefs/SessionWindowOps.h"
#include "prefs/WindowSettings.h"

#include <QApplication>
#include <QLoggingCategory>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

class EncodingsStore;
class PortObject;
class SerialPortList;
class QTimer;
class PreferencesNew;
class RecentFiles;
class SessionStore;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    Seams& seams() { return m_seams; }

    // Start-up, after the event loop exists: settles the instance, creates the shared
    // objects and opens the first window.
    void Event_Open();
    // Opens one new, untitled terminal window.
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
    // Registration of the document types in the registry store (prefs/FileAssociation.h).
    void AssociateFileTypes();
    void AssociateFileType(const QString& extension, const QString& description, const QString& iconFileName,
                           qint64 version);

    // ---- Application core: documents, sessions, errors, crash report (src/app/) ----

    // ---- Single instance and system integration (src/system/) ----

private:
    Seams m_seams;
};
