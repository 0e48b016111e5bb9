// The application's serial-port list, device monitor and baud-rate list: the methods the rest of the
// program calls, over the plain SerialPortList and deviceMonitorTick.
#include "prefs/AppPorts.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "platform/Notifier.h"
#include "platform/Seams.h"
#include "system/BaudRateList.h"
#include "system/SerialDeviceMonitor.h"
#include "system/SerialPortList.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {
// Keeps one lazily made SerialPortList up to date and reports its problems and changes to the
// user. Nearly every method goes through serialPortList(), which first runs a deferred scan if one
// is due and not held. At start-up the order is defer, optionally hold, then complete, which
// releases the hold and shows the kept warning. After that a timer compares the ports each second
// and can send notifications.
const QString warningTitle = QStringLiteral("Quillmar - Warning");

// These values apply while no AppPrefs exists: enumerate, refresh automatically, send no
// notifications.
struct PortPrefs {
    bool skipEnumeration = false;
    bool autoRefresh = true;
    bool allowNotifications = false;
};

// The preferences the scans and the monitor follow, read at every use so a change in the
// preferences window applies at the next scan or tick.
PortPrefs portPrefs()
{
    const AppPrefs* prefs = AppPrefs::current();
    if (!prefs)
        return {};
    return {prefs->Pref_SkipPortEnumeration, prefs->Pref_AutoRefreshSerialPorts, prefs->Pref_AllowNotifications};
}

// Through the application's error display, which keeps an automation command from waiting
// on it.
void showStop(const QString& text, const QString& explanation)
{
    // Without services the message is dropped, so a scan can still run.
    if (AppServices* services = AppServices::current())
        services->ErrorMessage(warningTitle, text, explanation, nullptr, false, 3);
}
}

// Both are defined here because destroying the unique_ptr needs the full SerialPortList type,
// which the header only declares.
AppPorts::AppPorts() = default;
AppPorts::~AppPorts() = default;

SerialPortList& AppPorts::serialPortList()
{
    if (!m_serialPortList)
        m_serialPortList = std::make_unique<SerialPortList>();
    // While the scan is held the list is returned unscanned and the scan stays due. Otherwise the
    // flag is cleared, so the deferred scan runs only once.
    if (m_portScanDue && !m_portScanHeld) {
        m_portScanDue = false;
        m_serialPortList->skipEnumeration = portPrefs().skipEnumeration;
        const SerialPortList::ScanWarning warning = m_serialPortList->scan(true);
        // Stored rather than shown, since any lookup can trigger this scan; CompleteSerialPortScan
        // shows it.
        if (m_portScanWarns)
            m_portScanWarning = int(warning);
    }
    return *m_serialPortList;
}

QList<PortObject>& AppPorts::Ports()
{
    return serialPortList().Ports;
}

QStringList& AppPorts::DeviceList()
{
    return serialPortList().DeviceList;
}

namespace {
void showScanWarning(SerialPortList::ScanWarning warning)
{
    if (warning == SerialPortList::ScanWarning::EnumerationError)
        showStop(QStringLiteral("Error enumerating Serial Ports."),
                 QStringLiteral("An error occured while enumeration the serial ports current present in your system. "
                                "Quillmar may not be able to access all the serial ports your system has."));
    else if (warning == SerialPortList::ScanWarning::NoPorts)
        showStop(QStringLiteral("No Serial Ports found."),
                 QStringLiteral("Your system currently does not have any serial ports. Unless at least one serial port "
                                "is added to the system, this application will not be usable."));
}
}

void AppPorts::GetSerialPorts(bool showWarnings, bool refreshDeviceList)
{
    // Cleared before the list is fetched; otherwise serialPortList() could run the deferred scan
    // and the ports would be scanned twice.
    m_portScanDue = false;  // this scan stands for the deferred one
    SerialPortList& list = serialPortList();
    list.skipEnumeration = portPrefs().skipEnumeration;
    const SerialPortList::ScanWarning warning = list.scan(refreshDeviceList);
    if (showWarnings)
        showScanWarning(warning);
}

void AppPorts::DeferSerialPortScan(bool showWarnings)
{
    m_portScanDue = true;
    m_portScanWarns = showWarnings;
    // Drops a warning left from an earlier deferred scan.
    m_portScanWarning = int(SerialPortList::ScanWarning::None);
}

void AppPorts::CompleteSerialPortScan()
{
    // Must be released first, or serialPortList() would leave the due scan undone.
    m_portScanHeld = false;
    serialPortList();  // runs the scan when it is still due
    // Read after the scan, which may have just set it, and reset in the same step.
    const auto warning = SerialPortList::ScanWarning(std::exchange(m_portScanWarning, 0));
    showScanWarning(warning);
}

QString AppPorts::GetPortName(qint64 index)
{
    return serialPortList().portName(index);
}

qint64 AppPorts::GetPortNumber(const QString& name)
{
    // Set before the lookup, so a changed preference counts without waiting for a scan.
    serialPortList().skipEnumeration = portPrefs().skipEnumeration;
    return serialPortList().portNumber(name);
}

bool AppPorts::IsPortAvailable(const QString& name)
{
    serialPortList().skipEnumeration = portPrefs().skipEnumeration;
    return serialPortList().isPortAvailable(name);
}

bool AppPorts::SystemHasPort(const QString& name)
{
    return serialPortList().systemHasPort(name);
}

void AppPorts::StartDeviceMonitor()
{
    // The pointer also marks the monitor as started, so a second call adds no second timer.
    if (DeviceMonitor)
        return;
    // The application object owns the timer and deletes it. The callback uses this object, which
    // must exist for as long as the timer ticks.
    DeviceMonitor = new QTimer(QCoreApplication::instance());
    DeviceMonitor->setInterval(1000);
    QObject::connect(DeviceMonitor, &QTimer::timeout, DeviceMonitor, [this] { DeviceMonitorAction(); });
    DeviceMonitor->start();
}

void AppPorts::DeviceMonitorAction()
{
    if (m_portScanDue && m_portScanHeld)
        return;  // nothing to compare with before start-up's scan
    const PortPrefs prefs = portPrefs();
    SerialPortList& list = serialPortList();
    list.skipEnumeration = prefs.skipEnumeration;
    // Runs before the notification check, so the tick does its work even when notifications are
    // off.
    const QList<PortChange> changes = deviceMonitorTick(list, prefs.autoRefresh);
    if (!prefs.allowNotifications)
        return;
    for (const PortChange& c : changes) {
        const QString subtitle = c.found ? QStringLiteral("Found New Serial Port:") : QStringLiteral("Lost Serial Port:");
        Seams::current().notifier().notify(QStringLiteral("Quillmar"), subtitle + u' ' + c.text);
    }
}

void AppPorts::Notify()
{
    // The notification-centre hook of other desktops; nothing to deliver here.
}

void AppPorts::GetBaudrates()
{
    BaudRates = baudRateList(ListFileLocations::standard());
}
