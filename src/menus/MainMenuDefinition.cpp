/*
 * Builds menu bars from the table rows and keeps them in step. buildMenuRows creates the actions
 * in row order; buildMainMenu then copies the application bar's text, visibility, shortcut and
 * icon onto the new bar and adds it to the list of live bars. The setters walk that list and look
 * the item up by name in each bar, so object names are the link between rows, actions and
 * accessors. The list and the application's slot hold QPointers, so a deleted bar drops out by
 * itself. buildHelpWindowMenu leaves its bar off the list, so the setters pass it by.
 */
#include "menus/MainMenuDefinition.h"

#include "menus/ApplicationMenu.h"
#include "menus/MainMenuTable.h"
#include "menus/WinMenuItem.h"

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Turns the stringised parent "Root" into nullptr, the mark for a menu of the bar. The comparison
// goes letter by letter, which works in a constant expression, and stops at the first mismatch, so
// a shorter name is not read past its end.
constexpr const char* mainMenuParentOf(const char* parent)
{
    return parent[0] == 'R' && parent[1] == 'o' && parent[2] == 'o' && parent[3] == 't' && parent[4] == '\0' ? nullptr
                                                                                                            : parent;
}

const QList<MainMenuEntry> kMainMenuRows = {
#define QM_MAIN_MENU_ROW(ctx, kind, name, parent, caption, shortcut, enabling, shown, helpBar)                         \
    {#name,                                                                                                            \
     mainMenuParentOf(#parent),                                                                                        \
     MainMenuEntry::kind,                                                                                              \
     caption,                                                                                                          \
     shortcut,                                                                                                         \
     MainMenuEntry::enabling,                                                                                          \
     MainMenuEntry::shown,                                                                                             \
     MainMenuEntry::helpBar},
    QM_MAIN_MENU_TABLE(QM_MAIN_MENU_ROW, _)
#undef QM_MAIN_MENU_ROW
};

// Bars whose window is gone have become null pointers; each access removes them first, so callers
// get bars that still exist. The reference is to the list itself, so appending or prepending
// through it changes the registry.
QList<QPointer<QMenuBar>>& liveMainMenuBars()
{
    static QList<QPointer<QMenuBar>> bars;
    bars.removeAll(nullptr);
    return bars;
}

QPointer<QMenuBar>& applicationBarSlot()
{
    static QPointer<QMenuBar> bar;
    return bar;
}

void buildMenuRows(QMenuBar* bar, bool helpBar)
{
    // Finds a row's parent by name among the menus made so far. A parent's row must therefore come
    // before its items and, for the help bar, pass the same filter as they do.
    QHash<QString, QMenu*> menus;
    for (const MainMenuEntry& e : kMainMenuRows) {
        if (helpBar && e.helpBar == MainMenuEntry::MainOnly)
            continue;
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        QMenu* parent = e.parent ? menus.value(QString::fromLatin1(e.parent)) : nullptr;
        QAction* action = nullptr;
        if (e.isMenu()) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else if (e.kind == MainMenuEntry::Separator || e.kind == MainMenuEntry::IndexedSeparator) {
            action = parent->addSeparator();
        } else {
            action = e.kind == MainMenuEntry::WindowItem ? new WinMenuItem(caption, parent) : new QAction(caption, parent);
            parent->addAction(action);
            switch (e.kind) {
            case MainMenuEntry::AboutItem: action->setMenuRole(QAction::AboutRole); break;
            case MainMenuEntry::PreferencesItem: action->setMenuRole(QAction::PreferencesRole); break;
            case MainMenuEntry::QuitItem:
                // Qt's quit role only moves the item on some desktops; it quits through its own action.
                action->setMenuRole(QAction::QuitRole);
                // The action is also the context object, so the connection ends with it.
                QObject::connect(action, &QAction::triggered, action, [] { ApplicationMenu::quit(); });
                break;
            default: action->setMenuRole(QAction::NoRole); break;
            }
            // The window's enabling sets the mark; choosing the item leaves it to that.
            action->setCheckable(e.kind == MainMenuEntry::CheckItem);
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut), QKeySequence::PortableText));
        }
        action->setObjectName(name);
        // FilePrint is Manual with BothAuto: false in a main bar, true in the help bar.
        const bool autoEnable = e.enabling == MainMenuEntry::Auto || (helpBar && e.helpBar == MainMenuEntry::BothAuto);
        action->setProperty("autoEnable", autoEnable);
        if (e.index() >= 0)
            action->setProperty("index", e.index());
        action->setVisible(e.shown == MainMenuEntry::Shown);
        // Until the first menu update an item is as that update leaves it before any
        // enabling handler runs; the menus of the bar are always usable.
        action->setEnabled(autoEnable || e.kind == MainMenuEntry::Menu);
    }
}

// The items of a bar by name, found in one walk; a name that more than one item carries
// maps to nullptr, and findMenuItem decides between them.
QHash<QString, QAction*> itemsByName(const QMenuBar* bar)
{
    QHash<QString, QAction*> items;
    for (QAction* item : bar->findChildren<QAction*>()) {
        const QString name = item->objectName();
        if (name.isEmpty())
            continue;
        auto it = items.find(name);
        if (it == items.end())
            items.insert(name, item);
        else
            it.value() = nullptr;
    }
    return items;
}

QAction* itemNamed(const QHash<QString, QAction*>& items, const QMenuBar* bar, const QString& name)
{
    auto it = items.constFind(name);
    if (it == items.constEnd())
        return nullptr;
    // A null value means the name is there more than once, unlike a missing key; findChild then
    // settles which one is used.
    return it.value() ? it.value() : findMenuItem(bar, name);
}

// What the application changed on its bar, given to a bar built later.
void takeSharedState(QMenuBar* from, QMenuBar* to)
{
    const QHash<QString, QAction*> sources = itemsByName(from);
    const QHash<QString, QAction*> targets = itemsByName(to);
    for (const MainMenuEntry& e : kMainMenuRows) {
        const QString name = QString::fromLatin1(e.name);
        QAction* source = itemNamed(sources, from, name);
        QAction* target = itemNamed(targets, to, name);
        // A row whose item is absent from either bar is passed over, and the remaining rows are
        // still copied.
        if (!source || !target)
            continue;
        target->setText(source->text());  // a menu's title is its menuAction's text
        target->setVisible(source->isVisible());
        target->setShortcut(source->shortcut());
        target->setIcon(source->icon());
    }
}

template <typename Change>
void changeEveryMainBar(const QString& name, Change change)
{
    for (QMenuBar* bar : mainMenuBars())
        if (QAction* item = findMenuItem(bar, name))
            change(item);
}

}  // namespace

const QList<MainMenuEntry>& mainMenuDefinition()
{
    return kMainMenuRows;
}

void buildMainMenu(QMenuBar* bar)
{
    buildMenuRows(bar, false);
    // The state is taken before the bar joins the list. A bar that is itself the application's has
    // nothing to take over.
    if (QMenuBar* shared = applicationBarSlot(); shared && shared != bar)
        takeSharedState(shared, bar);
    liveMainMenuBars().append(bar);
}

void buildHelpWindowMenu(QMenuBar* bar)
{
    buildMenuRows(bar, true);
}

void setApplicationMenuBar(QMenuBar* bar)
{
    applicationBarSlot() = bar;
    QList<QPointer<QMenuBar>>& bars = liveMainMenuBars();
    // buildMainMenu may already have listed this bar; removing it first avoids a second entry and
    // moves it to the front. With nullptr just the slot is emptied: nothing is prepended, and a
    // former bar that is still alive stays listed.
    bars.removeAll(QPointer<QMenuBar>(bar));
    if (bar)
        bars.prepend(bar);
}

QMenuBar* applicationMenuBar()
{
    return applicationBarSlot();
}

QList<QMenuBar*> mainMenuBars()
{
    QList<QMenuBar*> out;
    // Plain pointers in a separate list, so a caller's loop does not walk the registry itself.
    for (const QPointer<QMenuBar>& bar : liveMainMenuBars())
        out << bar.data();
    return out;
}

QAction* mainMenuItem(const QString& name)
{
    // Without an application bar this passes nullptr, which findMenuItem answers with nullptr.
    return findMenuItem(applicationMenuBar(), name);
}

QAction* findMenuItem(const QWidget* barOrMenu, const QString& name)
{
    // A menu's menuAction is its child and carries the menu's name.
    return barOrMenu ? barOrMenu->findChild<QAction*>(name) : nullptr;
}

void setMainMenuItemText(const QString& name, const QString& text)
{
    changeEveryMainBar(name, [&text](QAction* item) { item->setText(text); });
}

void setMainMenuItemVisible(const QString& name, bool visible)
{
    changeEveryMainBar(name, [visible](QAction* item) { item->setVisible(visible); });
}

void setMainMenuItemIcon(const QString& name, const QIcon& icon)
{
    changeEveryMainBar(name, [&icon](QAction* item) { item->setIcon(icon); });
}

namespace MenuItems {
// The accessor's own name becomes the lookup text: MenuItems::RemoteMenu() searches for
// "RemoteMenu". The lookup runs at each call, so the result follows a change of application bar.
#define QM_DEFINE_GLOBAL_MENU_ITEM(name)                                                                               \
    QAction* name() { return mainMenuItem(QStringLiteral(#name)); }
QM_GLOBAL_MENU_ITEMS(QM_DEFINE_GLOBAL_MENU_ITEM)
#undef QM_DEFINE_GLOBAL_MENU_ITEM
} // namespace MenuItems
