// MenuEnabling: which items of the menu bar a terminal window offers in a given state, as
// plain values, so the rules are tested without a window. A menu update first enables the
// items by their automatic flag and the application's rules, then applies these: "On"
// enables an item, never disables it; only a bound dialog switches the window's items off.
//
//   for (const MenuItemState& item : menuItemStates(state, commandNames)) apply(item);
#pragma once

#include "terminal/frame/CommandState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class MenuEnable { Leave, On, Off };
// Icons of the line items: the RTS or DTR light as the status bar shows it, or the break light.
enum class MenuIcon { RtsLight, DtrLight, BreakDisabled, BreakOn, BreakOff };

struct MenuItemState {
    QString name;
    MenuEnable enable = MenuEnable::Leave;
    std::optional<bool> visible;
    std::optional<bool> checked;
    std::optional<QString> text;
    std::optional<QString> shortcut;  // applied only while menu shortcuts are on
    std::optional<MenuIcon> icon;
};

// commandNames: the window's command names (all switched off while a dialog is bound).
QList<MenuItemState> menuItemStates(const MenuState& state, const QStringList& commandNames);
