/*
 * Passes notifications on to the notifier behind seams() and words its availability for the user;
 * no state is kept here between calls.
 */
#include "ui/NotificationsGlobals.h"

#include "platform/Notifier.h"
#include "platform/Seams.h"


namespace NotificationsGlobals {

QString IconName(int iconType)
{
    static const char* const names[] = {"None", "Info", "Warning", "Error"};
    // The range is checked before the table is indexed, so 2 gives "Warning" while -1 or 4 gives a
    // null string.
    return iconType >= 0 && iconType <= 3 ? QString::fromLatin1(names[iconType]) : QString();
}

void SendNotification(const QString& text, const QString& title, const QString& subtitle, int iconType,
                      int displayMs, int unused)
{
    Q_UNUSED(iconType);
    Q_UNUSED(displayMs);
    Q_UNUSED(unused);
    seams().notifier().notify(title, subtitle + QLatin1Char(' ') + text);
}

bool NotificationAvailable()
{
    return seams().notifier().available();
}

QString NotificationState(bool available)
{
    return available ? QStringLiteral("Notification service installed")
                     : QStringLiteral("No desktop notification service on the session bus");
}

} // namespace NotificationsGlobals
