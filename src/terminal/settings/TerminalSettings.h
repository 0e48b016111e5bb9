// TerminalSettings: every setting of a terminal window as one plain, copyable value, each
// under the name of its settings key (exceptions noted at the field), in groups by concern.
// The settings key table (SettingsKeyTable.h) reads, writes and resets it; the window owns
// one (winTerm::settings()) and the connection options dialog edits a copy that it assigns
// on OK.
//
// A value made from nothing holds the key table's defaults, the same a window's reset gives;
// the table is their one source. Parts read only the groups they use (a group's own header,
// and SettingsGroup.h to reach it from the whole value), so few files include this one.
// Run state (buffers, counters, open files, widgets) is not here; it belongs to the window's
// parts (ReceivePipeline, TerminalConnection, TransmitQueue, ...).
//
//   TerminalSettings edited = w->settings();
//   edited.BaudRate = 115200;
#pragma once

#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"

struct TerminalSettings : ConnectionSettings,
                          KeyboardSettings,
                          ViewSettings,
                          ReceiveSettings,
                          ForwardSettings,
                          CaptureSettings,
                          TransmitSettings,
                          ChartSettings,
                          FrameSettings {
    // Every key's default (SettingsKeys::setDefaults).
    TerminalSettings();
    explicit TerminalSettings(SettingsBlank);
};
