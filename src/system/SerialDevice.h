// Serial devices as the system reports them. SerialDevice is one device record; a
// SerialDeviceEnumerator answers the three questions the port list asks of the system: how
// many devices are there, which is the device at an index, and which device does a name or
// path stand for. SystemSerialDevices is the real one: QSerialPortInfo's ports, plus any
// existing character device named explicitly (socat's ptys, which QSerialPortInfo does not
// list). Tests install their own enumerator to add and remove devices at will.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct SerialDevice {
    QString name;            // the name the port list and settings files use
    QString systemLocation;  // the path to open
    QString inputDriverName;
    QString outputDriverName;
    qint64 ratedSpeed = 0;   // Linux reports no speeds: 0; negative marks an unusable device
    qint64 maximumSpeed = 0;
    QString description;     // the system's readable name, "" when it has none
    QString manufacturer;

    bool operator==(const SerialDevice&) const = default;
};

class SerialDeviceEnumerator {
public:
    enum class Lookup { Found, Absent, OutOfRange };
    struct DeviceAt {
        Lookup lookup = Lookup::Absent;
        SerialDevice device;
    };

    virtual ~SerialDeviceEnumerator() = default;
    // Asks the system afresh; deviceAt() answers from what the last count() saw.
    virtual int count() = 0;
    virtual DeviceAt deviceAt(int index) = 0;
    // The device a name or path stands for, with the name as given; none when it resolves
    // to nothing.
    virtual std::optional<SerialDevice> deviceWithName(const QString& name) = 0;
    // Whether a device seen by an earlier count() is still there, asked without enumerating.
    virtual bool present(const SerialDevice& device) = 0;
    // A cheap fingerprint of the system's device set: while it stays the same, count()
    // would find the same devices. Empty when there is none; then only count() tells.
    virtual QByteArray signature() { return {}; }
};

class SystemSerialDevices : public SerialDeviceEnumerator {
public:
    int count() override;
    DeviceAt deviceAt(int index) override;
    std::optional<SerialDevice> deviceWithName(const QString& name) override;
    // The device node still exists.
    bool present(const SerialDevice& device) override;
    // The names of the tty class in sysfs, which gains or loses an entry with every serial
    // device the system adds or removes (ptys are not among them).
    QByteArray signature() override;

    // A device record for a path when it is an existing character device.
    static std::optional<SerialDevice> characterDevice(const QString& name);

protected:
    // The system's own list; tests override it to plug and unplug devices.
    virtual QList<SerialDevice> enumerate();

private:
    QList<SerialDevice> m_snapshot;
};
