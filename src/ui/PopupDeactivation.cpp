/*
 * Matches only an application deactivation that arrives while a popup widget is active.
 */
#include "ui/PopupDeactivation.h"

#include <QApplication>
#include <QEvent>

namespace PopupDeactivation {

bool hold(const QEvent* event)
{
    return event->type() == QEvent::ApplicationDeactivate && QApplication::activePopupWidget();
}

}  // namespace PopupDeactivation
