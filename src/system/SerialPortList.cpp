/*
 * Builds the list of openable serial ports and answers questions about it from two stores: Ports,
 * which a scan rebuilds, and m_system, a snapshot of the last enumeration. scan() and
 * refreshSystem() both fill the snapshot through rememberSystem(), and the signature kept beside
 * it lets refreshSystem() skip a needless walk. A lookup by isPortAvailable() can add a name to
 * explicitNames and rescan, so a position in Ports holds just until the next such call. Replacing
 * the enumerator forgets the snapshot but leaves Ports as it is until the next scan.
 */
#include "system/SerialPortList.h"

#include <QGuiApplication>

#include <algorithm>

namespace {
bool isBlankLine(const QString& line)
{
    return QString(line).remove(u' ').isEmpty();
}
}

SerialPortList::SerialPortList(QObject* parent)
    : QObject(parent), m_enumerator(std::make_unique<SystemSerialDevices>())
{
}

SerialPortList::~SerialPortList() = default;

void SerialPortList::setEnumerator(std::unique_ptr<SerialDeviceEnumerator> e)
{
    m_enumerator = std::move(e);
    m_system.clear();
    m_systemSignature.clear();
    m_systemKnown = false;
}

void SerialPortList::rememberSystem(QList<SerialDevice> devices)
{
    m_system = std::move(devices);
    m_systemKnown = true;
}

bool SerialPortList::refreshSystem()
{
    // Taken before the walk: if the device set changes meanwhile, the next signature differs from
    // this one and the following call enumerates again instead of keeping a stale list.
    QByteArray signature = m_enumerator->signature();
    // An empty signature counts as unknown and leads to a full walk.
    if (m_systemKnown && !signature.isEmpty() && signature == m_systemSignature)
        return false;
    QList<SerialDevice> devices;
    const int count = m_enumerator->count();
    for (int i = 0; i < count; ++i) {
        const auto at = m_enumerator->deviceAt(i);
        if (at.lookup == SerialDeviceEnumerator::Lookup::Found)
            devices.append(at.device);
    }
    rememberSystem(std::move(devices));
    m_systemSignature = std::move(signature);
    return true;
}

int SerialPortList::devicesPresent()
{
    int n = 0;
    QStringList seen;
    for (const SerialDevice& d : std::as_const(m_system)) {
        // Enumerated names are noted whether present or not, so the loop below does not count the
        // same device a second time.
        seen.append(d.name);
        if (m_enumerator->present(d))
            ++n;
    }
    for (const PortObject& p : std::as_const(Ports))
        if (!seen.contains(p.Name) && SystemSerialDevices::characterDevice(p.Name))
            ++n;
    return n;
}

bool SerialPortList::hasDeviceNow(const QString& name)
{
    if (SystemSerialDevices::characterDevice(name))
        return true;
    return std::any_of(m_system.begin(), m_system.end(),
                       [&](const SerialDevice& d) { return d.name == name && m_enumerator->present(d); });
}

qint64 SerialPortList::listedIndex(const QString& name) const
{
    // Ports may hold a name twice, as the lines of ports.ini are not checked against it; the first
    // position wins.
    for (qsizetype i = 0; i < Ports.size(); ++i)
        if (Ports.at(i).Name == name)
            return i;
    return -1;
}

SerialPortList::ScanWarning SerialPortList::scan(bool refreshDeviceList)
{
    Ports.clear();
    bool enumerationError = false;
    if (!skipEnumeration) {
        m_systemSignature = m_enumerator->signature();
        const int count = m_enumerator->count();
        QList<SerialDevice> devices;
        for (int i = 0; i < count; ++i) {
            const auto at = m_enumerator->deviceAt(i);
            if (at.lookup == SerialDeviceEnumerator::Lookup::OutOfRange) {
                enumerationError = true;
            } else if (at.lookup == SerialDeviceEnumerator::Lookup::Found) {
                Ports.append(PortObject(at.device));
                devices.append(at.device);
            }
        }
        rememberSystem(std::move(devices));
        if (refreshDeviceList) {
            // Filled before the names of ports.ini and explicitNames join Ports, so it holds the
            // enumerated names alone.
            DeviceList.clear();
            for (const PortObject& p : std::as_const(Ports))
                DeviceList.append(p.Name);
        }
    }

    // Lines are names exactly as written, blanks included; only all-blank lines are skipped.
    for (const QString& line : readListFileLines(locations.find(QStringLiteral("ports.ini")))) {
        if (isBlankLine(line))
            continue;
        if (const auto device = m_enumerator->deviceWithName(line))
            Ports.append(PortObject(device));
    }
    for (const QString& name : std::as_const(explicitNames)) {
        // Explicit names are kept across scans; one that enumeration or ports.ini already supplied
        // is not listed twice, and one that no longer resolves stays out of Ports until it does.
        if (hasPort(name))
            continue;
        if (const auto device = m_enumerator->deviceWithName(name))
            Ports.append(PortObject(device));
    }

    if (enumerationError)
        return ScanWarning::EnumerationError;
    if (Ports.isEmpty()) {
        // A caller may have set the wait cursor for the scan; nothing more will restore it.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        return ScanWarning::NoPorts;
    }
    return ScanWarning::None;
}

QString SerialPortList::portName(qint64 index) const
{
    if (Ports.isEmpty() || index < 0)
        return {};
    // An index past the end falls back to the first port, while a negative one gives an empty
    // name: with two ports, 5 gives the first and -1 nothing.
    if (index >= Ports.size())
        return Ports.first().Name;
    return Ports.at(index).Name;
}

qint64 SerialPortList::portNumber(const QString& name)
{
    if (Ports.isEmpty())
        return -1;
    if (name == QLatin1String("DefaultPortName"))
        return 0;
    if (!isPortAvailable(name))
        return -1;
    // Looked up after isPortAvailable(), whose rescan may have rebuilt Ports and shifted the
    // positions.
    return listedIndex(name);
}

bool SerialPortList::hasPort(const QString& name) const
{
    return std::any_of(Ports.begin(), Ports.end(), [&](const PortObject& p) { return p.Name == name; });
}

bool SerialPortList::isPortAvailable(const QString& name)
{
    if (hasPort(name))
        return true;
    const auto device = m_enumerator->deviceWithName(name);
    if (!device || device->ratedSpeed < 0)
        return false;
    // The name must be in explicitNames before the scan, which empties Ports and would otherwise
    // not add it back.
    if (!explicitNames.contains(name))
        explicitNames.append(name);
    scan(false);
    return hasPort(name);
}

bool SerialPortList::systemHasPort(const QString& name)
{
    // The count is asked again before every pass, as the system may change meanwhile.
    QStringList names;
    for (int i = 0; i < m_enumerator->count(); ++i) {
        const auto at = m_enumerator->deviceAt(i);
        if (at.lookup == SerialDeviceEnumerator::Lookup::Found)
            names.append(at.device.name);
    }
    return names.contains(name) || SystemSerialDevices::characterDevice(name).has_value();
}
