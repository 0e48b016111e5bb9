/*
 * Answers questions about serial ports from the application's port list, reached afresh through
 * AppPorts::current() on each call. Without an application object the answers fall back to empty
 * values, except that SystemHasPort then checks the device path itself. Lookups by name compare
 * exactly, case included, and addPort is what brings a device missing from the list into it.
 */
#include "connection/PortLookup.h"

#include "prefs/AppPorts.h"
#include "prefs/AppPrefs.h"
#include "system/SerialPortList.h"
#include "system/PortObject.h"
#include "system/SerialDevice.h"

namespace {

// The result points into the application's own list, so use it at once: appending or rescanning
// may move or remove the entry.
const PortObject* listed(const QString& name)
{
    AppPorts* app = AppPorts::current();
    if (!app)
        return nullptr;
    for (const PortObject& p : app->Ports())
        if (p.Name == name)
            return &p;
    return nullptr;
}

}  // namespace

bool PortLookup::portsEmpty()
{
    AppPorts* app = AppPorts::current();
    return !app || app->Ports().isEmpty();
}

qint64 PortLookup::GetPortNumber(const QString& name)
{
    AppPorts* app = AppPorts::current();
    return app ? app->GetPortNumber(name) : -1;
}

bool PortLookup::SystemHasPort(const QString& name)
{
    AppPorts* app = AppPorts::current();
    if (!app)
        return SystemSerialDevices::characterDevice(name).has_value();
    return app->serialPortList().hasDeviceNow(name);
}

int PortLookup::systemDeviceCount()
{
    AppPorts* app = AppPorts::current();
    return app ? app->serialPortList().devicesPresent() : 0;
}

bool PortLookup::addPort(const QString& name)
{
    AppPorts* app = AppPorts::current();
    if (!app)
        return false;
    // Checked first so that a repeated call adds no duplicate and does not look at the system.
    if (listed(name))
        return true;
    SystemSerialDevices system;
    std::optional<SerialDevice> device = system.deviceWithName(name);
    if (!device)
        return false;
    app->Ports().append(PortObject(device));
    return true;
}

std::optional<StatusPortInfo> PortLookup::portInfo(const QString& name)
{
    // Read on every tick of every window: the list only, never the system.
    const PortObject* p = listed(name);
    if (!p)
        return std::nullopt;
    // Copies the fields out, so the caller holds nothing that a later rescan could invalidate.
    return StatusPortInfo{p->InputDriverName, p->OutputDriverName, p->RatedSpeed, p->MaximumSpeed, p->Description(),
                          p->Manufacturer};
}

QString PortLookup::deviceOf(qint64 index)
{
    AppPorts* app = AppPorts::current();
    // The range check also absorbs the -1 that GetPortNumber gives for a missing port, which
    // yields an empty path.
    if (!app || index < 0 || index >= app->Ports().size())
        return {};
    const PortObject& p = app->Ports().at(index);
    // An entry without a system device behind it is opened by its name.
    return p.Port ? p.Port->systemLocation : p.Name;
}

bool PortLookup::skipEnumeration()
{
    AppPrefs* prefs = AppPrefs::current();
    return prefs && prefs->Pref_SkipPortEnumeration;
}

QList<PortObject> PortLookup::ports()
{
    AppPorts* app = AppPorts::current();
    return app ? app->Ports() : QList<PortObject>();
}

void PortLookup::rescan()
{
    if (AppPorts* app = AppPorts::current())
        app->GetSerialPorts(false, false);
}
