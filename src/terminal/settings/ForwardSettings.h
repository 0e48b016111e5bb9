// ForwardSettings: the terminal windows a window forwards its received and sent data to.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QStringList>

struct ForwardSettings {
    ForwardSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit ForwardSettings(SettingsBlank) {}

    // Parallel lists; sources and destinations hold "", "R", "T" or "RT".
    QStringList ForwardTerminals;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
    bool ForwardTimestamps{};
    bool OpenForwardPorts{};
};
