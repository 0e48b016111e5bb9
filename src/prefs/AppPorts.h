// AppPorts: the application's serial-port list with its lookups, the deferred start-up scan
// and the device monitor, and the baud-rate list. AppContext derives from it; code that needs
// only the ports includes this header and reaches the one instance through AppPorts::current(),
// null only before the application exists. The scans follow the preferences of
// AppPrefs::current() and show their warnings through AppServices::current().
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class PortObject;
class QTimer;
class SerialPortList;

class AppPorts {
public:
    static AppPorts* current();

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

protected:
    AppPorts();
    virtual ~AppPorts();
    AppPorts(const AppPorts&) = delete;
    AppPorts& operator=(const AppPorts&) = delete;

private:
    std::unique_ptr<SerialPortList> m_serialPortList;
    bool m_portScanDue = false;
    bool m_portScanWarns = false;
    bool m_portScanHeld = false;
    int m_portScanWarning = 0;  // SerialPortList::ScanWarning of the deferred scan, not yet shown
};
