// FakeSerialDevices: a serial-device enumerator whose system list the test sets (plugging and
// unplugging devices at will, marking an index as failing), while names and paths still
// resolve like the real one: a listed device by name, any existing character device (a socat
// pty) by its path.
//
//   auto fake = std::make_unique<FakeSerialDevices>();
//   fake->devices = {FakeSerialDevices::device("/dev/ttyFAKE0", "Fake adapter")};
//   list.setEnumerator(std::move(fake));
#pragma once

#include "system/SerialDevice.h"

#include <functional>

class FakeSerialDevices final : public SystemSerialDevices {
public:
    QList<SerialDevice> devices;
    int failingIndex = -1;  // deviceAt() of this index reports an out-of-range failure
    int counts = 0;         // how often the system was counted
    std::function<void()> onCount;  // called at every count, before the devices are listed

    static SerialDevice device(const QString& name, const QString& description = {}, qint64 ratedSpeed = 0)
    {
        SerialDevice d;
        d.name = d.systemLocation = d.inputDriverName = d.outputDriverName = name;
        d.description = description;
        d.ratedSpeed = ratedSpeed;
        return d;
    }

    int count() override
    {
        ++counts;
        if (onCount)
            onCount();
        return SystemSerialDevices::count();
    }
    // No fingerprint: every refresh enumerates, so a test sees each change it makes.
    QByteArray signature() override { return {}; }
    bool present(const SerialDevice& d) override
    {
        for (const SerialDevice& listed : std::as_const(devices))
            if (listed.name == d.name)
                return true;
        return SystemSerialDevices::present(d);
    }
    DeviceAt deviceAt(int index) override
    {
        if (index == failingIndex)
            return {Lookup::OutOfRange, {}};
        return SystemSerialDevices::deviceAt(index);
    }

protected:
    QList<SerialDevice> enumerate() override { return devices; }
};
