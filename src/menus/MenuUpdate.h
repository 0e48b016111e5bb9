// MenuUpdate: the update of a menu bar before it is used. Every item whose automatic
// enabling is on is enabled and every other one disabled (the menus of the bar itself stay
// usable), then the enabling handlers run: the application's, then the window's.
//
// A MenuUpdater runs the update for its bar when one of the bar's menus is about to show
// and when a key with Ctrl or Alt, or a function key, is pressed in the bar's window: Qt
// asks the focused widget first (ShortcutOverride), so a shortcut meets the state an opened
// menu would show, and an item disabled there does not fire. F10 that no shortcut took
// opens the bar's first menu.
//
//   new MenuUpdater(menuBar(), [this] { Event_EnableMenuItems(); });
#pragma once

#include <QObject>
#include <functional>

class QMenuBar;
class QWidget;

// The automatic part of an update: items with automatic enabling on (and items without the
// setting: those added at run time) enabled, the others disabled; menus of a bar enabled.
void resetMenuEnabling(QWidget* barOrMenu);

class MenuUpdater : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the bar.
    MenuUpdater(QMenuBar* bar, std::function<void()> windowEnabling);

    // Runs the whole update now.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_bar;
    std::function<void()> m_windowEnabling;
    bool m_updating = false;
};
