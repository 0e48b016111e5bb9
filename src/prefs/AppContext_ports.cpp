// The application's serial-port list, device monitor and baud-rate list: the App methods the rest of the
// program calls, over the plain SerialPortList and deviceMonitorTick.
#include "prefs/AppContext.h"
#include "platform/Notifier.h"
#include "platform/Seams.h"
#include "system/BaudRateList.h"
#include "system/SerialDeviceMonitor.h"
#include "system/SerialPortList.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {
const QString warningTitle = QStringLiteral("Quillmar - Warning");

struct PortPrefs {
    bool skipEnumeration = false;
    bool autoRefresh = true;
    bool allowNotifications = false;
};

// The preferences the scans and the monitor follow, read at every use so a change in the
// preferences window applies at the next scan or tick.
PortPrefs portPrefs(const AppContext& app)
{
    return {app.Pref_SkipPortEnumeration, app.Pref_AutoRefreshSerialPorts, app.Pref_AllowNotifications};
}

// Through the application's error display, which keeps an automation command from waiting
// on it.
void showStop(AppContext& app, const QString& text, const QString& explanation)
{
    app.ErrorMessage(warningTitle, text, explanation, nullptr, false, 3);
}
}

SerialPortList& AppContext::serialPortList()
{
    if (!m_serialPortList)
        m_serialPortList = std::make_unique<SerialPortList>();
    if (m_portScanDue && !m_portScanHeld) {
        m_portScanDue = false;
        m_serialPortList->skipEnumeration = portPrefs(*this).skipEnumeration;
        const SerialPortList::ScanWarning warning = m_serialPortList->scan(true);
        if (m_portScanWarns)
            m_portScanWarning = int(warning);
    }
    return *m_serialPortList;
}

QList<PortObject>& AppContext::Ports()
{
    return serialPortList().Ports;
}

QStringList& AppContext::DeviceList()
{
    return serialPortList().DeviceList;
}

namespace {
void showScanWarning(AppContext& app, SerialPortList::ScanWarning warning)
{
    if (warning == SerialPortList::ScanWarning::EnumerationError)
        showStop(app, QStringLiteral("Error enumerating Serial Ports."),
                 QStringLiteral("An error occured while enumeration the serial ports current present in your system. "
                                "Quillmar may not be able to access all the serial ports your system has."));
    else if (warning == SerialPortList::ScanWarning::NoPorts)
        showStop(app, QStringLiteral("No Serial Ports found."),
                 QStringLiteral("Your system currently does not have any serial ports. Unless at least one serial port "
                                "is added to the system, this application will not be usable."));
}
}

void AppContext::GetSerialPorts(bool showWarnings, bool refreshDeviceList)
{
    m_portScanDue = false;  // this scan stands for the deferred one
    SerialPortList& list = serialPortList();
    list.skipEnumeration = portPrefs(*this).skipEnumeration;
    const SerialPortList::ScanWarning warning = list.scan(refreshDeviceList);
    if (showWarnings)
        showScanWarning(*this, warning);
}

void AppContext::DeferSerialPortScan(bool showWarnings)
{
    m_portScanDue = true;
    m_portScanWarns = showWarnings;
    m_portScanWarning = int(SerialPortList::ScanWarning::None);
}

void AppContext::CompleteSerialPortScan()
{
    m_portScanHeld = false;
    serialPortList();  // runs the scan when it is still due
    const auto warning = SerialPortList::ScanWarning(std::exchange(m_portScanWarning, 0));
    showScanWarning(*this, warning);
}

QString AppContext::GetPortName(qint64 index)
{
    return serialPortList().portName(index);
}

qint64 AppContext::GetPortNumber(const QString& name)
{
    serialPortList().skipEnumeration = portPrefs(*this).skipEnumeration;
    return serialPortList().portNumber(name);
}

bool AppContext::IsPortAvailable(const QString& name)
{
    serialPortList().skipEnumeration = portPrefs(*this).skipEnumeration;
    return serialPortList().isPortAvailable(name);
}

bool AppContext::SystemHasPort(const QString& name)
{
    return serialPortList().systemHasPort(name);
}

void AppContext::StartDeviceMonitor()
{
    if (DeviceMonitor)
        return;
    DeviceMonitor = new QTimer(QCoreApplication::instance());
    DeviceMonitor->setInterval(1000);
    QObject::connect(DeviceMonitor, &QTimer::timeout, DeviceMonitor, [this] { DeviceMonitorAction(); });
    DeviceMonitor->start();
}

void AppContext::DeviceMonitorAction()
{
    if (m_portScanDue && m_portScanHeld)
        return;  // nothing to compare with before start-up's scan
    const PortPrefs prefs = portPrefs(*this);
    SerialPortList& list = serialPortList();
    list.skipEnumeration = prefs.skipEnumeration;
    const QList<PortChange> changes = deviceMonitorTick(list, prefs.autoRefresh);
    if (!prefs.allowNotifications)
        return;
    for (const PortChange& c : changes) {
        const QString subtitle = c.found ? QStringLiteral("Found New Serial Port:") : QStringLiteral("Lost Serial Port:");
        Seams::current().notifier().notify(QStringLiteral("Quillmar"), subtitle + u' ' + c.text);
    }
}

void AppContext::Notify()
{
    // The notification-centre hook of other desktops; nothing to deliver here.
}

void AppContext::GetBaudrates()
{
    BaudRates = baudRateList(ListFileLocations::standard());
}
