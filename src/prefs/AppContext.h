// AppContext: the application's shared state as the layers below the application see it,
// in three headers: the preference and shared values (prefs/AppPrefs.h), the services a
// window asks for (prefs/AppServices.h), and here the rest: the stores of the preferences
// and sessions with reading and writing the preferences file, the settings-file readers,
// the hooks the subsystems fill, and the serial-port and baud-rate lists with the device
// monitor. Include the narrow header where it is enough.
// The application object derives from it and installs itself; code below the application
// calls AppContext::current(), which is null only before the application exists.
#pragma once

#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/SessionWindowOps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PortObject;
class PreferencesNew;
class QTimer;
class RecentFiles;
class SerialPortList;
class SessionStore;

class AppContext : public AppServices, public AppPrefs {
public:
    AppContext();
    ~AppContext() override;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext* current();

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

    // Fills ANSIcolors with the 256-colour palette of ANSI escapes.
    void GenerateANSIcolors();

private:
    std::unique_ptr<SerialPortList> m_serialPortList;
    bool m_portScanDue = false;
    bool m_portScanWarns = false;
    bool m_portScanHeld = false;
    int m_portScanWarning = 0;  // SerialPortList::ScanWarning of the deferred scan, not yet shown
    std::unique_ptr<QTimer> m_deviceMonitor;
};
