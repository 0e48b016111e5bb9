#include "system/SerialDeviceMonitor.h"

QList<PortChange> deviceMonitorTick(SerialPortList& list, bool autoRefresh)
{
    if (!autoRefresh || list.skipEnumeration)
        return {};
    // The full enumeration runs only when the system's device set changed (or it cannot
    // tell); an idle tick costs one directory listing.
    list.refreshSystem();
    if (list.systemDevices().size() == list.DeviceList.size())
        return {};

    list.scan(false);
    QList<PortChange> changes;
    QStringList current;
    for (const PortObject& p : std::as_const(list.Ports)) {
        current.append(p.Name);
        if (!list.DeviceList.contains(p.Name))
            changes.append({true, p.displayName()});
    }
    for (const QString& name : std::as_const(list.DeviceList))
        if (!current.contains(name))
            changes.append({false, name});
    list.DeviceList = current;
    return changes;
}
