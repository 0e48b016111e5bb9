#include "connection/PortLookup.h"

#include "prefs/AppContext.h"
#include "system/SerialPortList.h"
#include "system/PortObject.h"
#include "system/SerialDevice.h"

namespace {

const PortObject* listed(const QString& name)
{
    AppContext* app = AppContext::current();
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
    AppContext* app = AppContext::current();
    return !app || app->Ports().isEmpty();
}

qint64 PortLookup::GetPortNumber(const QString& name)
{
    AppContext* app = AppContext::current();
    return app ? app->GetPortNumber(name) : -1;
}

bool PortLookup::SystemHasPort(const QString& name)
{
    AppContext* app = AppContext::current();
    if (!app)
        return SystemSerialDevices::characterDevice(name).has_value();
    return app->serialPortList().hasDeviceNow(name);
}

int PortLookup::systemDeviceCount()
{
    AppContext* app = AppContext::current();
    return app ? app->serialPortList().devicesPresent() : 0;
}

bool PortLookup::addPort(const QString& name)
{
    AppContext* app = AppContext::current();
    if (!app)
        return false;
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
    return StatusPortInfo{p->InputDriverName, p->OutputDriverName, p->RatedSpeed, p->MaximumSpeed, p->Description(),
                          p->Manufacturer};
}

QString PortLookup::deviceOf(qint64 index)
{
    AppContext* app = AppContext::current();
    if (!app || index < 0 || index >= app->Ports().size())
        return {};
    const PortObject& p = app->Ports().at(index);
    return p.Port ? p.Port->systemLocation : p.Name;
}

bool PortLookup::skipEnumeration()
{
    AppContext* app = AppContext::current();
    return app && app->Pref_SkipPortEnumeration;
}

QList<PortObject> PortLookup::ports()
{
    AppContext* app = AppContext::current();
    return app ? app->Ports() : QList<PortObject>();
}

void PortLookup::rescan()
{
    if (AppContext* app = AppContext::current())
        app->GetSerialPorts(false, false);
}
