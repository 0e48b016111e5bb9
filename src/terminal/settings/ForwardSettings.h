// ForwardSettings: the terminal windows a window forwards its received and sent data to. A
// group of TerminalSettings; its defaults are the settings key table's.
#pragma once

#include <QStringList>

struct ForwardSettings {
    // Parallel lists; sources and destinations hold "", "R", "T" or "RT".
    QStringList ForwardTerminals;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
    bool ForwardTimestamps{};
    bool OpenForwardPorts{};
};
