// The macro menus of the terminal window. The macros themselves run in the window's
// MacroRunner (terminal/transmit/); DoTxMacro and AbortMacro in winTerm_transmit.cpp forward
// to it.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/MacroModule.h"
#include "terminal/transmit/MacroShortcuts.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxMacroMenuItem.h"

#include <QMenu>
#include <QMenuBar>

namespace {

bool menuIsInMenuBar(QMenu* menu)
{
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (qobject_cast<QMenuBar*>(o))
            return true;
    return false;
}

}  // namespace

void winTerm::DoTxMacroFromStr(const QString& record)
{
    DoTxMacro(MacroModule::GetMacro(record).toUtf8(), MacroModule::GetMacroLabel(record));
}

void winTerm::BuildMacrosMenu(QMenu* menu, bool withShortcuts)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 2; --i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            items[i]->deleteLater();  // the item may be the one being chosen right now
    }
    // Every item keeps the state given here: a menu update's automatic enabling leaves it.
    auto add = [menu](TxMacroMenuItem* item, bool enabled) {
        item->setProperty("autoEnable", false);
        item->setEnabled(enabled);
        menu->addAction(item);
    };
    if (settings().TxMacros.isEmpty()) {
        add(new TxMacroMenuItem(QStringLiteral("No Macros defined"), menu), false);
        return;
    }
    const bool running = txMacroThread() && txMacroThread()->isRunning();
    if (running)
        add(new TxMacroMenuItem(QStringLiteral("Abort current macro"), this, menu), true);
    const AppPrefs* app = AppPrefs::current();
    const bool useFunctionKeys = app && app->Pref_TxMacroUseFkeys;
    const bool shortcutsDisabled = app && app->Pref_DisableShortCuts;
    // Menus outside the menu bar show the shortcut but leave the key to the menu bar's item,
    // so one key never belongs to two items of the window.
    const Qt::ShortcutContext context = menuIsInMenuBar(menu) ? Qt::WindowShortcut : Qt::WidgetShortcut;
    for (qsizetype i = 0; i < settings().TxMacros.size(); ++i) {
        auto* item = new TxMacroMenuItem(settings().TxMacros.at(i), this, menu);
        if (withShortcuts) {
            const QString keys = macroShortcutText(int(i), useFunctionKeys, shortcutsDisabled);
            if (!keys.isEmpty()) {
                item->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
                item->setShortcutContext(context);
            }
        }
        add(item, PortOpen && !running);
    }
}
