#include "controls/AccessibleRemoval.h"

#include <QWidget>

namespace {

AccessibleRemoval* g_waiting = nullptr;

}  // namespace

AccessibleRemoval::AccessibleRemoval(QWidget* area, int at, QString removed)
    : m_area(area), m_at(at), m_removed(std::move(removed))
{
    // Nothing is told while no screen reader listens; one at a time.
    if (!area || m_removed.isEmpty() || !QAccessible::isActive() || g_waiting)
        return;
    m_installed = true;
    g_waiting = this;
    m_previous = QAccessible::installUpdateHandler(&AccessibleRemoval::tell);
}

AccessibleRemoval::~AccessibleRemoval()
{
    uninstall();
}

void AccessibleRemoval::uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    g_waiting = nullptr;
    QAccessible::installUpdateHandler(m_previous);
}

void AccessibleRemoval::tell(QAccessibleEvent* event)
{
    AccessibleRemoval* r = g_waiting;
    if (!r)
        return;
    // The first event after the edit is the area's change; whatever it is, it goes on as Qt
    // would send it, the removed text put in where it matches.
    r->uninstall();
    const auto matches = [r](int at, const QString& removed) {
        return at == r->m_at && removed.size() == r->m_removed.size();
    };
    if (r->m_area && event->object() == r->m_area.data()) {
        if (event->type() == QAccessible::TextRemoved) {
            const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            if (matches(e->changePosition(), e->textRemoved())) {
                QAccessibleTextRemoveEvent told(r->m_area.data(), r->m_at, r->m_removed);
                QAccessible::updateAccessibility(&told);
                return;
            }
        } else if (event->type() == QAccessible::TextUpdated) {
            const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            if (matches(e->changePosition(), e->textRemoved())) {
                QAccessibleTextUpdateEvent told(r->m_area.data(), r->m_at, r->m_removed, e->textInserted());
                QAccessible::updateAccessibility(&told);
                return;
            }
        }
    }
    QAccessible::updateAccessibility(event);
}
