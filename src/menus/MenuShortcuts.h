// MenuShortcuts: the walks of the menu-shortcut switch (the preference that frees control
// keys for the terminal). Over a bar or a menu: an item with child items is a menu and is
// walked into, child by child; any other item is a leaf. Removing saves each named leaf's
// shortcut under its name and clears it (leaves without a name are cleared only);
// restoring gives each named leaf the shortcut saved under its name, none when the name is
// missing.
//
// A second removal while the shortcuts are already off must not lose them: a leaf that has
// no shortcut then keeps the one saved before, so the next restore brings back what the
// items had before the switch was turned on.
//
//   QHash<QString, QString> saved;
//   removeMenuShortcuts(bar, saved);    // saved["FileNewTerm"] == "Ctrl+N"
//   restoreMenuShortcuts(bar, saved);
#pragma once

#include <QHash>
#include <QString>

class QWidget;

// Whether the preference has the menu shortcuts switched off.
bool menuShortcutsOff();

void removeMenuShortcuts(QWidget* barOrMenu, QHash<QString, QString>& saved);
void restoreMenuShortcuts(QWidget* barOrMenu, const QHash<QString, QString>& saved);
