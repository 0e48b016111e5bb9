/*
 * Builds whole settings values and single groups without the two calling each other endlessly. The
 * blank constructor makes all groups without defaults, and the default constructor then has the
 * key table fill them in. A group made alone goes the other way, through a temporary whole value.
 */
#include "terminal/settings/TerminalSettings.h"

#include "terminal/settings/SettingsGroup.h"
#include "terminal/settings/SettingsKeyTable.h"

// The bases' own default constructors each make a TerminalSettings, so using them here would
// recurse without end; the blank route avoids that.
TerminalSettings::TerminalSettings() : TerminalSettings(SettingsBlank{}) { SettingsKeys::setDefaults(*this); }

TerminalSettings::TerminalSettings(SettingsBlank blank)
    : ConnectionSettings(blank)
    , KeyboardSettings(blank)
    , ViewSettings(blank)
    , ReceiveSettings(blank)
    , ForwardSettings(blank)
    , CaptureSettings(blank)
    , TransmitSettings(blank)
    , ChartSettings(blank)
    , FrameSettings(blank)
{
}

template <class Group>
Group& settingsGroup(TerminalSettings& s)
{
    return s;
}

template <class Group>
const Group& settingsGroup(const TerminalSettings& s)
{
    return s;
}

// A group made on its own takes its part of a whole value's defaults.
#define QM_SETTINGS_GROUP(G)                                      \
    G::G() : G(static_cast<const G&>(TerminalSettings())) {}      \
    template G& settingsGroup<G>(TerminalSettings&);              \
    template const G& settingsGroup<G>(const TerminalSettings&);
// A group that joins the bases needs its line here too, for its default constructor and its two
// settingsGroup instantiations.
QM_SETTINGS_GROUP(ConnectionSettings)
QM_SETTINGS_GROUP(KeyboardSettings)
QM_SETTINGS_GROUP(ViewSettings)
QM_SETTINGS_GROUP(ReceiveSettings)
QM_SETTINGS_GROUP(ForwardSettings)
QM_SETTINGS_GROUP(CaptureSettings)
QM_SETTINGS_GROUP(TransmitSettings)
QM_SETTINGS_GROUP(ChartSettings)
QM_SETTINGS_GROUP(FrameSettings)
#undef QM_SETTINGS_GROUP
