// The macro menus of a terminal window (the menu bar's, the toolbar button's): an item per
// macro record of the window's settings, with its shortcut, and "Abort current macro" first
// while a macro runs. The first two items of the menu (its fixed commands) stay.
//
//   fillMacrosMenu(menu, {settings.TxMacros, window, running, portOpen, fKeys, shortcutsOff}, true);
#pragma once

#include <QStringList>

class QMenu;
class QWidget;

struct MacrosMenuState {
    QStringList macros;           // the macro records
    QWidget* terminal = nullptr;  // the window the items run on (a MacroTarget)
    bool macroRunning = false;
    bool portOpen = false;
    // The preferences the shortcuts follow (MacroShortcuts.h).
    bool useFunctionKeys = false;
    bool shortcutsDisabled = false;
};

// Rebuilds the items after the first two. Every item keeps the enabled state given here
// (a menu update's automatic enabling leaves it). Menus outside the menu bar show the
// shortcut but leave the key to the menu bar's item.
void fillMacrosMenu(QMenu* menu, const MacrosMenuState& state, bool withShortcuts);
