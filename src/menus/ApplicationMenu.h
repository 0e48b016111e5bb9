// ApplicationMenu: the application-level registration of menu handlers. The application
// binds its handlers by item name once at start; a chosen item that the front window does
// not handle goes to them. It also registers its enabling handler, which every menu update
// runs before the window's own (menus/MenuUpdate.h), and the quit item's own action, which
// every bar's quit item runs.
//
//   ApplicationMenu::addHandler("FileNewTerm", [app] { return app->_FileNewTerm_Action(); });
//   if (!window->HandleMenuCommand(name)) ApplicationMenu::handle(name);
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenuBar;

namespace ApplicationMenu {

// Binds a handler to an item name; a name bound again keeps its place and gets the new one.
void addHandler(const QString& itemName, std::function<bool()> handler);
// Runs the handler of that name (compared exactly); false when there is none or it
// declined the command.
bool handle(const QString& itemName);
// The bound names in the order of binding.
QStringList handlerNames();
// Drops every handler and the enabling handler (the application's end).
void clear();

void setEnablingHandler(std::function<void(QMenuBar*)> handler);
// The quit item's action; quit() runs it (nothing when none is set).
void setQuitAction(std::function<void()> action);
void quit();
// Runs the application's enabling for a bar; nothing when none is set.
void runEnablingHandler(QMenuBar* bar);

} // namespace ApplicationMenu
