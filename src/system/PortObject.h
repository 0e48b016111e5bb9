// PortObject: the descriptor of one serial port in App::Ports, made once from a device record
// and not changed afterwards. Readers show Name, and "Name (Description)" where the system
// gives a readable name (displayName()); the status bar adds the driver names, speeds and
// manufacturer. On Linux the readable name and manufacturer come from QSerialPortInfo
// (udev's model and vendor); a port it does not know has neither.
#pragma once

#include "system/SerialDevice.h"

#include <QPair>
#include <QString>
#include <optional>

class PortObject {
public:
    PortObject() = default;  // from no device: every field empty
    explicit PortObject(const std::optional<SerialDevice>& device);

    std::optional<SerialDevice> Port;
    QString Name;
    QString OutputDriverName;
    QString InputDriverName;
    qint64 RatedSpeed = 0;
    qint64 MaximumSpeed = 0;
    QString Manufacturer;
    QString DeviceName;

    QString Description() const { return DeviceName; }
    // Name, then " (" + Description + ")" when there is a description.
    QString displayName() const;

    // The system's readable name (first) and manufacturer (second) of a port, or none when
    // the system knows nothing of it.
    static std::optional<QPair<QString, QString>> GetSerialPortDescription(const QString& name);
};
