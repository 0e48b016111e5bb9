/*
 * Puts edited settings into force on a terminal window, working out what changed before the old
 * values are overwritten.
 */
#include "dialogs/connoptions/OptionsTerminal.h"

#include "terminal/settings/TerminalSettings.h"
#include "ui/Globals.h"

void OptionsTerminal::assignSettings(const TerminalSettings& edited, const OptionsAssignment& how)
{
    // A reference to the live settings, so both comparisons must come before replaceSettings.
    const TerminalSettings& now = settings();
    const bool portRenamed = edited.PortName.compare(now.PortName, Qt::CaseInsensitive) != 0;
    const bool onTopChanged = edited.KeepOnTop != now.KeepOnTop;
    replaceSettings(edited);
    if (portRenamed)
        forgetLostPort();
    ApplyFontSettings();
    setToolbarShown(edited.ShowToolbar);
    initializeToolbar();
    setRefreshInterval(edited.RefreshInterval);
    showStatus();
    setChanged(true);
    if (onTopChanged)
        Globals::TopMost(widget(), edited.KeepOnTop);
    if (how.displayRefresh)
        pauseDisplay(false);
    SetTerminalMode(edited.TerminalMode);
    usePortName(edited.PortName);
    // Asked after usePortName, so the answer is about the new port's transport.
    if (portHasBaudRate() && portOpen() && how.portSettingsChanged)
        setPortOptions();
}
