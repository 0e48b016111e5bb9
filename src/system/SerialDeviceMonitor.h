// The application's serial device monitor: once a second App::DeviceMonitorAction compares
// the system's device count with the reference list (SerialPortList::DeviceList); the
// system is enumerated again only when its device set changed (SerialPortList::refreshSystem). Only when
// they differ does it rescan the ports silently and report every port that came or went;
// afterwards the reference list holds the names of all listed ports, "ports.ini" ones
// included. A port swapped for another between two ticks goes unnoticed.
#pragma once

#include "system/SerialPortList.h"

struct PortChange {
    bool found = false;  // true: appeared; false: disappeared
    QString text;        // found: the port's displayName(); lost: its bare name

    bool operator==(const PortChange&) const = default;
};

// One tick. Does nothing unless autoRefresh is on and the system is enumerated at all.
QList<PortChange> deviceMonitorTick(SerialPortList& list, bool autoRefresh);
