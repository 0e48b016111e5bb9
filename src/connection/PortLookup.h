// PortLookup: the connection layer's questions about serial ports, answered from the
// application's port list (App::Ports and its lookups), with one addition: a character
// device the user named (a socat pty, which the system does not enumerate) counts as a
// present port. It is added to the list when a window uses it, counts in the device total
// while its path exists, and is missing while it does not, so the device monitor sees it
// come and go.
#pragma once

#include "connection/StatusLabelText.h"

#include <QList>
#include <QString>
#include <optional>

class PortObject;

class PortLookup {
public:
    static bool portsEmpty();
    // App::GetPortNumber: index in the port list, -1 when missing.
    static qint64 GetPortNumber(const QString& name);
    // A device of that name exists now. Asked on timer ticks: answered without enumerating
    // the system (SerialPortList::hasDeviceNow).
    static bool SystemHasPort(const QString& name);
    // The number of serial devices present now, named character devices included, again
    // without enumerating (SerialPortList::devicesPresent).
    static int systemDeviceCount();
    // Appends an existing device to the port list unless listed; false when there is none.
    static bool addPort(const QString& name);
    // The listed port of that name for the status bar; none when the list lacks it.
    static std::optional<StatusPortInfo> portInfo(const QString& name);
    // The path to open for the list entry.
    static QString deviceOf(qint64 index);
    static bool skipEnumeration();
    // The application's port list (App::Ports), empty before the application exists, and
    // a fresh scan of it without warnings (App::GetSerialPorts(false, false)).
    static QList<PortObject> ports();
    static void rescan();
};
