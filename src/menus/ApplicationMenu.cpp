/*
 * Keeps one process-wide registry of menu callbacks and runs them on request. Handlers sit in a
 * list searched from the front by name, which keeps the order of binding for handlerNames. The
 * enabling and quit callbacks are single slots, where a later setter replaces the earlier one.
 */
#include "menus/ApplicationMenu.h"

#include <QList>
#include <utility>

namespace {

struct ApplicationMenuHandlers {
    QList<std::pair<QString, std::function<bool()>>> handlers;
    std::function<void(QMenuBar*)> enabling;
    std::function<void()> quit;
};

ApplicationMenuHandlers& applicationMenuHandlers()
{
    static ApplicationMenuHandlers registry;
    return registry;
}

} // namespace

namespace ApplicationMenu {

void addHandler(const QString& itemName, std::function<bool()> handler)
{
    for (auto& entry : applicationMenuHandlers().handlers)
        if (entry.first == itemName) {
            entry.second = std::move(handler);
            return;
        }
    applicationMenuHandlers().handlers.append({itemName, std::move(handler)});
}

bool handle(const QString& itemName)
{
    for (const auto& entry : applicationMenuHandlers().handlers)
        if (entry.first == itemName) {
            // A copy: the handler may bind or clear handlers while it runs.
            const std::function<bool()> handler = entry.second;
            // An empty function counts as not handled, since calling it would throw.
            return handler && handler();
        }
    return false;
}

QStringList handlerNames()
{
    QStringList names;
    for (const auto& entry : applicationMenuHandlers().handlers)
        names << entry.first;
    return names;
}

void clear()
{
    // Assigning a fresh registry empties the quit slot as well.
    applicationMenuHandlers() = {};
}

void setEnablingHandler(std::function<void(QMenuBar*)> handler)
{
    applicationMenuHandlers().enabling = std::move(handler);
}

void runEnablingHandler(QMenuBar* bar)
{
    // The local copy stays alive if the callback replaces or clears its own slot while running.
    if (const std::function<void(QMenuBar*)> enabling = applicationMenuHandlers().enabling)
        enabling(bar);
}

void setQuitAction(std::function<void()> action)
{
    applicationMenuHandlers().quit = std::move(action);
}

void quit()
{
    if (const std::function<void()> action = applicationMenuHandlers().quit)
        action();
}

} // namespace ApplicationMenu
