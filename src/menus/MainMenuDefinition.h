// MainMenuDefinition: the main menu bar built from its one table (menus/MainMenuTable.h).
// Qt gives each window its own menu bar, so the one bar of the program is kept as copies:
// the application holds a hidden bar of its own (the shared state: captions replaced at
// start, the Remote menu's visibility, the shortcuts switched off) and every terminal window
// builds its bar from the table and then takes that state over. Changes the application
// makes to all bars go through the setters below, so bars built later have them too.
//
//   buildMainMenu(window->menuBar());
//   QAction* a = window->menuBar()->findChild<QAction*>("FileSave");
//   setMainMenuItemVisible("RemoteMenu", true);   // every bar, now and later
//
// Each item is a QAction named after its row (menus and sub-menus through their
// menuAction()); the row's automatic enabling is the property "autoEnable", an index the
// property "index". Items added at run time (recent files, macros, window entries) have no
// "autoEnable" property and count as enabled automatically.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QIcon;
class QMenuBar;
class QWidget;

struct MainMenuEntry {
    enum Kind {
        Menu,
        SubMenu,
        Item,
        CheckItem,
        Separator,
        IndexedSeparator,
        AboutItem,
        PreferencesItem,
        QuitItem,
        WindowItem
    };
    enum Enabling { Auto, Manual };
    enum Visibility { Shown, Hidden };
    enum HelpBar { MainOnly, Both, BothAuto };

    const char* name;
    const char* parent;  // the menu or sub-menu it is in; nullptr for a menu of the bar
    Kind kind;
    const char* caption;
    const char* shortcut;  // QKeySequence text; empty: none
    Enabling enabling;
    Visibility shown;
    HelpBar helpBar;

    int index() const { return kind == IndexedSeparator ? 1 : -1; }
    bool isMenu() const { return kind == Menu || kind == SubMenu; }
};

// The rows of the table, from the first menu to the last.
const QList<MainMenuEntry>& mainMenuDefinition();

// Fills an empty bar with the main menu and keeps it among the main bars; it takes over
// the application bar's shared state when there is one.
void buildMainMenu(QMenuBar* bar);
// The help window's reduced bar: File, Edit, Window and Help with the rows marked for it,
// "&Print..." enabled automatically there.
void buildHelpWindowMenu(QMenuBar* bar);

// The application's own bar (never shown): the one whose items the application's global
// item accessors return. Set once at start; bars built later copy its state.
void setApplicationMenuBar(QMenuBar* bar);
QMenuBar* applicationMenuBar();
// Every live main bar: the application's first, then the windows' in the order built.
QList<QMenuBar*> mainMenuBars();

// The item of that name in the application's bar (the global item accessors); nullptr when
// there is no application bar or no such item.
QAction* mainMenuItem(const QString& name);
// The item of that name anywhere in a bar or menu, at any depth; nullptr for none.
QAction* findMenuItem(const QWidget* barOrMenu, const QString& name);

// Sets an item in every main bar (the application's included).
void setMainMenuItemText(const QString& name, const QString& text);
void setMainMenuItemVisible(const QString& name, bool visible);
void setMainMenuItemIcon(const QString& name, const QIcon& icon);

// The global item accessors: each gives the item of its name in the application's bar, for
// code outside any window; nullptr when there is none.
#define QM_GLOBAL_MENU_ITEMS(X)                                                                                        \
    X(FileOpenRecent) X(FileCloseWindow) X(FileCloseAll) X(SessionSaveSession) X(SessionShowSessionLocation)          \
    X(EditSelectAll) X(MacrosMenu) X(ViewScroll) X(RemoteMenu) X(RemoteStatus) X(RemoteDisconnect) X(AppleAbout)
namespace MenuItems {
#define QM_DECLARE_GLOBAL_MENU_ITEM(name) QAction* name();
QM_GLOBAL_MENU_ITEMS(QM_DECLARE_GLOBAL_MENU_ITEM)
#undef QM_DECLARE_GLOBAL_MENU_ITEM
} // namespace MenuItems
