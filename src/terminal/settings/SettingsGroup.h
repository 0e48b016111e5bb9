// SettingsGroup: one group of a window's settings (ConnectionSettings, CaptureSettings, ...)
// reached from the whole value without its definition. Code that reads or sets one group
// includes that group's header and this one rather than TerminalSettings.h, so a change to
// the whole value or to the other groups does not recompile it.
//
//   settingsGroup<ConnectionSettings>(t->terminalSettings()).PortName = name;
#pragma once

struct TerminalSettings;

// Defined for each group of TerminalSettings (TerminalSettings.cpp); any other type does
// not link.
template <class Group>
Group& settingsGroup(TerminalSettings& s);
template <class Group>
const Group& settingsGroup(const TerminalSettings& s);

// The tag of a group's constructor that leaves every field empty: TerminalSettings fills its
// groups from the key table itself.
struct SettingsBlank {};
