// WinMenuItem: an item of the Window menu standing for one open window. It keeps the
// window's native handle in `w` (0 in the menu's first item) and runs its own action: the
// first item, named "wCycle" while windows are open, brings the window furthest back to the
// front, so repeated use rotates through them; any other item brings its own window forward.
// The action reports the command as not handled, so routing by name may follow.
//
// WinMenuItemModule::BuildWinMenu refills a bar's Window menu from the program's
// front-to-back window list (ui/WindowRegistry.h): the first item, then one "w<i>" item per
// open window, captioned with its title.
#pragma once

#include <QAction>

class QMenu;
class QWidget;

class WinMenuItem : public QAction {
    Q_OBJECT
public:
    explicit WinMenuItem(const QString& text, QObject* parent = nullptr);

    qint64 w = 0;

    // The item's own action; always false.
    bool Event_Action();
    // The open window with that native handle; nullptr for none.
    static QWidget* GetWindow(qint64 handle);
    static qint64 handleOf(QWidget* window);
};

namespace WinMenuItemModule {

// Rebuilds a Window menu in place; throws std::invalid_argument for no menu.
void BuildWinMenu(QMenu* windowMenu);

} // namespace WinMenuItemModule
