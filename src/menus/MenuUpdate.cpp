#include "menus/MenuUpdate.h"

#include "menus/ApplicationMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

void resetMenuItemEnabling(QAction* item)
{
    const QVariant setting = item->property("autoEnable");
    item->setEnabled(!setting.isValid() || setting.toBool());
    if (QMenu* menu = item->menu())
        for (QAction* child : menu->actions())
            resetMenuItemEnabling(child);
}

bool mayBeMenuShortcut(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    return key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
}

} // namespace

void resetMenuEnabling(QWidget* barOrMenu)
{
    if (auto* bar = qobject_cast<QMenuBar*>(barOrMenu)) {
        // The bar's own menus stay usable: never disabled, not even for a moment, which
        // would close a menu just opened from the keyboard.
        for (QAction* menuItem : bar->actions()) {
            if (QMenu* menu = menuItem->menu())
                for (QAction* item : menu->actions())
                    resetMenuItemEnabling(item);
            menuItem->setEnabled(true);
        }
    } else if (barOrMenu) {
        for (QAction* item : barOrMenu->actions())
            resetMenuItemEnabling(item);
    }
}

MenuUpdater::MenuUpdater(QMenuBar* bar, std::function<void()> windowEnabling)
    : QObject(bar), m_bar(bar), m_windowEnabling(std::move(windowEnabling))
{
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &MenuUpdater::update);
    qApp->installEventFilter(this);
}

void MenuUpdater::update()
{
    if (m_updating)
        return;  // an enabling handler that opens a dialog does not start a second pass
    m_updating = true;
    resetMenuEnabling(m_bar);
    ApplicationMenu::runEnablingHandler(m_bar);
    if (m_windowEnabling)
        m_windowEnabling();
    m_updating = false;
}

bool MenuUpdater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // F10 opens the first menu, once the key reaches the window's focus (no shortcut
        // took it first).
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && widget
            && widget->window() == m_bar->window() && !m_bar->actions().isEmpty()
            && (widget == QApplication::focusWidget() || (!QApplication::focusWidget() && widget->isWindow()))) {
            update();
            m_bar->setActiveAction(m_bar->actions().constFirst());
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == m_bar->window() && mayBeMenuShortcut(static_cast<QKeyEvent*>(event)))
        update();
    return false;
}
