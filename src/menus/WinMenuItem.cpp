/*
 * Fills a Window menu from the front-to-back window list and raises the chosen window. An entry
 * holds a native handle, not a pointer, and the handle is looked up in the current list when the
 * entry is triggered. A window that has left the list since the menu was built is therefore just
 * not found.
 */
#include "menus/WinMenuItem.h"

#include "prefs/AppPrefs.h"
#include "ui/WindowRegistry.h"

#include <QKeySequence>
#include <QMenu>
#include <QWidget>
#include <stdexcept>

namespace {

QList<QWidget*> frontToBack()
{
    const WindowRegistry* windows = WindowRegistry::current();
    return windows ? windows->frontToBack() : QList<QWidget*>();
}

void bringToFront(QWidget* window)
{
    if (WindowRegistry* windows = WindowRegistry::current())
        windows->bringToFront(window);
}

} // namespace

WinMenuItem::WinMenuItem(const QString& text, QObject* parent) : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

bool WinMenuItem::Event_Action()
{
    const QList<QWidget*> windows = frontToBack();
    if (objectName() == QLatin1String("wCycle")) {
        // With A, B, C from front to back, C is raised; a single window has nothing to rotate
        // with.
        if (windows.size() > 1)
            bringToFront(windows.last());
        return false;
    }
    if (QWidget* window = GetWindow(w))
        bringToFront(window);
    return false;
}

qint64 WinMenuItem::handleOf(QWidget* window)
{
    // winId() makes Qt create the native window if the widget has none yet.
    return window ? qint64(window->winId()) : 0;
}

QWidget* WinMenuItem::GetWindow(qint64 handle)
{
    if (handle == 0)
        return nullptr;
    for (QWidget* window : frontToBack())
        if (handleOf(window) == handle)
            return window;
    return nullptr;
}

namespace WinMenuItemModule {

void BuildWinMenu(QMenu* windowMenu)
{
    if (!windowMenu)
        throw std::invalid_argument("BuildWinMenu: no menu");
    const QList<QAction*> items = windowMenu->actions();
    // Stops at index 1 because the first item is kept and relabelled below. Items the menu does
    // not own are taken out but not deleted.
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        windowMenu->removeAction(items[i]);
        if (items[i]->parent() == windowMenu)
            delete items[i];
    }

    const QList<QWidget*> windows = frontToBack();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        auto* entry = new WinMenuItem(windows[i]->windowTitle(), windowMenu);
        entry->setObjectName(QStringLiteral("w") + QString::number(i));
        entry->w = WinMenuItem::handleOf(windows[i]);
        entry->setProperty("autoEnable", true);
        windowMenu->addAction(entry);
    }

    QAction* first = items.value(0);
    if (!first)
        return;
    if (!windows.isEmpty()) {
        const AppPrefs* app = AppPrefs::current();
        // Each rebuild sets the shortcut afresh, so the preference is checked here; otherwise
        // Ctrl+` would return while shortcuts are off.
        const bool shortcutsOff = app && app->Pref_DisableShortCuts;
        first->setObjectName(QStringLiteral("wCycle"));
        first->setText(QStringLiteral("Cycle through windows"));
        first->setShortcut(shortcutsOff ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+`")));
        first->setProperty("autoEnable", true);
        first->setEnabled(true);
    } else {
        first->setObjectName(QStringLiteral("wNon"));
        first->setText(QStringLiteral("No open windows"));
        first->setShortcut(QKeySequence());
        // resetMenuEnabling reads this property, so the placeholder stays disabled after the next
        // menu update.
        first->setProperty("autoEnable", false);
        first->setEnabled(false);
    }
}

} // namespace WinMenuItemModule
