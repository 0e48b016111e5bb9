/*
 * Strips the shortcuts from a menu tree and puts them back, with the caller's hash as the only
 * memory between the two calls. Both directions share one recursive walk and differ only in the
 * step they hand it.
 */
#include "menus/MenuShortcuts.h"

#include "prefs/AppPrefs.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

template <typename LeafStep>
void walkMenuLeaves(QWidget* barOrMenu, LeafStep leaf)
{
    if (!barOrMenu)
        return;
    // Children are taken one at a time: a step may change the menu.
    for (qsizetype i = 0; i < barOrMenu->actions().size(); ++i) {
        QAction* item = barOrMenu->actions().at(i);
        QMenu* menu = item->menu();
        // A submenu with no items counts as a leaf, so the step gets the action that opens it.
        if (menu && !menu->actions().isEmpty())
            walkMenuLeaves(menu, leaf);
        else
            leaf(item);
    }
}

} // namespace

void removeMenuShortcuts(QWidget* barOrMenu, QHash<QString, QString>& saved)
{
    walkMenuLeaves(barOrMenu, [&saved](QAction* item) {
        const QString name = item->objectName();
        const QString shortcut = item->shortcut().toString(QKeySequence::PortableText);
        // If "Ctrl+N" is saved and a second removal reads an empty shortcut, the name is already
        // present and the entry stays.
        if (!name.isEmpty() && (!shortcut.isEmpty() || !saved.contains(name)))
            saved.insert(name, shortcut);
        item->setShortcut(QKeySequence());
    });
}

void restoreMenuShortcuts(QWidget* barOrMenu, const QHash<QString, QString>& saved)
{
    walkMenuLeaves(barOrMenu, [&saved](QAction* item) {
        const QString name = item->objectName();
        if (!name.isEmpty())
            item->setShortcut(QKeySequence(saved.value(name), QKeySequence::PortableText));
    });
}

bool menuShortcutsOff()
{
    const AppPrefs* app = AppPrefs::current();
    return app && app->Pref_DisableShortCuts;
}
