/*
 * Finds serial ports through QSerialPortInfo and, for names that matches none of, by checking the
 * device node itself. count() takes a snapshot that deviceAt() then indexes, so an index holds
 * until the next count(); deviceWithName() enumerates on its own and leaves that snapshot alone.
 * present() and signature() do not enumerate.
 */
#include "system/SerialDevice.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>

#include <sys/stat.h>

int SystemSerialDevices::count()
{
    m_snapshot = enumerate();
    return int(m_snapshot.size());
}

SerialDeviceEnumerator::DeviceAt SystemSerialDevices::deviceAt(int index)
{
    if (index < 0 || index >= m_snapshot.size())
        return {Lookup::OutOfRange, {}};
    return {Lookup::Found, m_snapshot.at(index)};
}

std::optional<SerialDevice> SystemSerialDevices::deviceWithName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Both ttyUSB0 and /dev/ttyUSB0 match the location /dev/ttyUSB0. The record is a copy, so its
    // name can be set to the spelling the caller used.
    for (SerialDevice device : enumerate()) {
        if (device.name == name || device.systemLocation == name || QStringLiteral("/dev/") + name == device.systemLocation) {
            device.name = name;
            return device;
        }
    }
    return characterDevice(name);
}

bool SystemSerialDevices::present(const SerialDevice& device)
{
    return characterDevice(device.systemLocation).has_value();
}

QByteArray SystemSerialDevices::signature()
{
    QDir tty(QStringLiteral("/sys/class/tty"));
    if (!tty.exists())
        return {};
    // Sorted by name, so the text changes only when the set of entries does, not with the order in
    // which the directory is read.
    return tty.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(u'\n').toUtf8();
}

std::optional<SerialDevice> SystemSerialDevices::characterDevice(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // A bare name means a device under /dev, as QSerialPort reads it.
    const QString path = name.contains(u'/') ? name : QStringLiteral("/dev/") + name;
    struct stat st {};
    // stat() follows symbolic links, so a link to a device is accepted under the link's own path,
    // while a dangling link, a regular file or a folder is not.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    SerialDevice device;
    device.name = name;
    device.systemLocation = path;
    device.inputDriverName = path;
    device.outputDriverName = path;
    return device;
}

QList<SerialDevice> SystemSerialDevices::enumerate()
{
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice device;
        device.name = info.systemLocation();
        device.systemLocation = info.systemLocation();
        device.inputDriverName = info.systemLocation();
        device.outputDriverName = info.systemLocation();
        device.description = info.description();
        device.manufacturer = info.manufacturer();
        devices.append(device);
    }
    return devices;
}
