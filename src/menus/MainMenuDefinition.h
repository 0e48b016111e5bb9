// MainMenuDefinition: the one definition of the main menu bar. Every terminal window
// builds its own bar from it (Qt gives each window its own menu bar), so all bars have
// the same items under the same names; a window finds an item by its name.
//
//   buildMainMenu(window->menuBar());
//   QAction* a = window->menuBar()->findChild<QAction*>("FileSave");
#pragma once

#include <QList>

class QMenuBar;

struct MainMenuEntry {
    enum Kind { Menu, SubMenu, Item, Separator, StatusItem, AboutItem, PreferencesItem, QuitItem, WindowItem };
    const char* name;
    const char* parent;    // the menu or sub-menu it is in; nullptr for a menu of the bar
    Kind kind;
    const char* caption;
    const char* shortcut;  // QKeySequence text; empty: none
    int index = -1;        // set for the one separator that carries an index
    bool hidden = false;
};

// Entries from the first menu to the last, each menu or sub-menu before its entries, the
// entries from the top down.
const QList<MainMenuEntry>& mainMenuDefinition();

// Fills an empty menu bar. Each item is a QAction named after its entry (menus and
// sub-menus through their menuAction()); an entry's index is the property "index".
void buildMainMenu(QMenuBar* bar);
