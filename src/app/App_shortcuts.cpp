// The menu-shortcut switch: taking the keyboard shortcuts off every main menu bar (so control
// keys reach the terminal) and putting them back, with the Macros and Window menus rebuilt
// after each walk because they follow the preferences themselves.
#include "app/App.h"

#include "app/TerminalLink.h"
#include "menus/MainMenuDefinition.h"
#include "menus/MenuShortcuts.h"
#include "menus/WinMenuItem.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QMenuBar>

void App::DisableShortCuts()
{
    if (!dShortCuts)
        dShortCuts.emplace();
    for (QMenuBar* bar : mainMenuBars())
        removeMenuShortcuts(bar, *dShortCuts);
    refreshMenusAfterShortcutChange(Pref_TxMacroUseFkeys);
}

void App::EnableShortCuts()
{
    if (!dShortCuts)
        return;
    for (QMenuBar* bar : mainMenuBars())
        restoreMenuShortcuts(bar, *dShortCuts);
    refreshMenusAfterShortcutChange(true);
}

void App::refreshMenusAfterShortcutChange(bool macroShortcuts)
{
    // Each window rebuilds the Macros menu of its own bar, so every bar lists its own macros.
    const QList<TerminalControl*> terminals = TerminalControl::openTerminals();
    for (TerminalControl* w : terminals) {
        TerminalLink::BuildMacrosMenu(w, macroShortcuts);
        TerminalLink::UpdateMacroButton(w);
    }
    for (QMenuBar* bar : mainMenuBars())
        if (QAction* windowMenu = findMenuItem(bar, QStringLiteral("WindowMenu")); windowMenu && windowMenu->menu())
            WinMenuItemModule::BuildWinMenu(windowMenu->menu());
}
