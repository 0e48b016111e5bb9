/*
 * Rebuilds the variable part of a macro menu from a snapshot of the window's state. Old items go
 * first; then comes either a disabled placeholder or the abort item and the macro items, which are
 * enabled only while the port is open and no macro runs.
 */
#include "terminal/transmit/MacrosMenu.h"

#include "terminal/transmit/MacroShortcuts.h"
#include "terminal/transmit/TxMacroMenuItem.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// A menu bar holds a menu through its menuAction, so the bar shows up among that action's
// associated objects.
bool menuIsInMenuBar(QMenu* menu)
{
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (qobject_cast<QMenuBar*>(o))
            return true;
    return false;
}

}  // namespace

void fillMacrosMenu(QMenu* menu, const MacrosMenuState& state, bool withShortcuts)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // Stops at index 2, so the fixed items at 0 and 1 are not touched.
    for (qsizetype i = items.size() - 1; i >= 2; --i) {
        menu->removeAction(items[i]);
        // removeAction only detaches an item; those the menu owns must also be deleted, or they
        // would pile up with each rebuild.
        if (items[i]->parent() == menu)
            items[i]->deleteLater();  // the item may be the one being chosen right now
    }
    auto add = [menu](TxMacroMenuItem* item, bool enabled) {
        item->setProperty("autoEnable", false);
        item->setEnabled(enabled);
        menu->addAction(item);
    };
    if (state.macros.isEmpty()) {
        add(new TxMacroMenuItem(QStringLiteral("No Macros defined"), menu), false);
        return;
    }
    if (state.macroRunning)
        add(new TxMacroMenuItem(QStringLiteral("Abort current macro"), state.terminal, menu), true);
    // So one key never belongs to two items of the window.
    const Qt::ShortcutContext context = menuIsInMenuBar(menu) ? Qt::WindowShortcut : Qt::WidgetShortcut;
    for (qsizetype i = 0; i < state.macros.size(); ++i) {
        auto* item = new TxMacroMenuItem(state.macros.at(i), state.terminal, menu);
        if (withShortcuts) {
            const QString keys = macroShortcutText(int(i), state.useFunctionKeys, state.shortcutsDisabled);
            if (!keys.isEmpty()) {
                item->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
                item->setShortcutContext(context);
            }
        }
        add(item, state.portOpen && !state.macroRunning);
    }
}
