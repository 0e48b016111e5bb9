#include "controls/AccessibleUpdates.h"

namespace AccessibleUpdates {

void passOn(QAccessibleEvent* event, QAccessible::UpdateHandler next)
{
    if (next) {
        next(event);
        return;
    }
    // Qt's way on to the bridge (which runs a table's model change again: the item views'
    // interfaces take it twice alike), and back to the handler on top.
    const QAccessible::UpdateHandler top = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(top);
}

}  // namespace AccessibleUpdates
