/*
 * Copies a device record into the flat fields readers use, and looks up a port's description in
 * the system's current list.
 */
#include "system/PortObject.h"

#include <QSerialPortInfo>

PortObject::PortObject(const std::optional<SerialDevice>& device)
{
    // Without a device the fields keep their defaults: empty texts and speeds of 0.
    if (!device)
        return;
    Port = device;
    Name = device->name;
    InputDriverName = device->inputDriverName;
    OutputDriverName = device->outputDriverName;
    RatedSpeed = device->ratedSpeed;
    MaximumSpeed = device->maximumSpeed;
    // The enumerator already asked the system for the description when it made the record.
    DeviceName = device->description;
    Manufacturer = device->manufacturer;
}

QString PortObject::displayName() const
{
    return DeviceName.isEmpty() ? Name : Name + QStringLiteral(" (") + DeviceName + u')';
}

std::optional<QPair<QString, QString>> PortObject::GetSerialPortDescription(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Either spelling matches, ttyUSB0 or /dev/ttyUSB0; a listed port without a description still
    // returns a pair, its first text empty.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (info.portName() == name || info.systemLocation() == name)
            return QPair<QString, QString>(info.description(), info.manufacturer());
    return std::nullopt;
}
