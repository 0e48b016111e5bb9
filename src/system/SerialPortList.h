// SerialPortList: the serial ports terminal windows can open (Ports), first the devices the
// system enumerates in its order, then the names of "ports.ini" that resolve to a device, in
// file order, then the devices named explicitly during the run (a pty path given as a
// window's port), as long as they exist; nothing is sorted or merged. DeviceList is the
// device monitor's reference list of names. Names compare exactly (Linux paths are
// case-sensitive).
//
// Enumerating the system is slow (a udev walk of every tty), so it happens only in a scan,
// in an explicit lookup of a name the list lacks, and in refreshSystem(), which the device
// monitor calls once a second and which enumerates only when the system's device set
// changed. What a timer tick asks (devicesPresent, hasDeviceNow, listedIndex) is answered
// from the list and the last enumeration, with one stat() per device.
//
// App owns one (App::serialPortList()) and its GetSerialPorts, GetPortName, GetPortNumber,
// IsPortAvailable and SystemHasPort call these methods; the plain class lets tests run scans
// with their own enumerator and list-file folders.
#pragma once

#include "files/ListFile.h"
#include "system/PortObject.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

class SerialPortList : public QObject {
    Q_OBJECT
public:
    enum class ScanWarning { None, EnumerationError, NoPorts };

    explicit SerialPortList(QObject* parent = nullptr);
    ~SerialPortList() override;

    QList<PortObject> Ports;
    QStringList DeviceList;
    // Names that resolved to a device when asked for (isPortAvailable), in the order asked.
    QStringList explicitNames;

    // With skipEnumeration the system is not asked; only "ports.ini" fills the list.
    bool skipEnumeration = false;
    ListFileLocations locations = ListFileLocations::standard();

    SerialDeviceEnumerator& enumerator() { return *m_enumerator; }
    void setEnumerator(std::unique_ptr<SerialDeviceEnumerator> e);

    // Rebuilds Ports; refreshDeviceList also resets DeviceList to the enumerated names.
    // Returns the warning the caller should show, if any.
    ScanWarning scan(bool refreshDeviceList);

    QString portName(qint64 index) const;
    qint64 portNumber(const QString& name);  // may rescan through isPortAvailable
    bool isPortAvailable(const QString& name);
    // Asks the system afresh and changes nothing: an enumerated name, or the path of an
    // existing character device (ptys are never enumerated).
    bool systemHasPort(const QString& name);
    bool hasPort(const QString& name) const;
    // The index of the name in Ports, or -1; never asks the system.
    qint64 listedIndex(const QString& name) const;

    // Enumerates the system again unless its signature shows the device set unchanged
    // since the last enumeration; true when it enumerated.
    bool refreshSystem();
    // The devices of the last enumeration.
    const QList<SerialDevice>& systemDevices() const { return m_system; }
    // Devices there now, without enumerating: those of the last enumeration still present,
    // plus the listed ports it did not include (ptys) whose device node exists.
    int devicesPresent();
    // A device of that name is there now, without enumerating.
    bool hasDeviceNow(const QString& name);

private:
    void rememberSystem(QList<SerialDevice> devices);

    std::unique_ptr<SerialDeviceEnumerator> m_enumerator;
    QList<SerialDevice> m_system;
    QByteArray m_systemSignature;
    bool m_systemKnown = false;
};
