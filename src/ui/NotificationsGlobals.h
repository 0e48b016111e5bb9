// NotificationsGlobals: the program's one road to desktop notifications. Errors the user
// asked to see as notifications, the serial-port monitor and the transmit thread call
// SendNotification; the preferences dialog asks whether notifications can be shown.
#pragma once

#include <QString>

namespace NotificationsGlobals {

// Icon types shared with App::ErrorMessage: 0 none, 1 note, 2 caution, 3 stop.
QString IconName(int iconType);  // "None", "Info", "Warning", "Error"
// Shows title over subtitle + " " + text. The icon, the display time and the last value
// are not used by the desktop's notification service.
void SendNotification(const QString& text, const QString& title, const QString& subtitle, int iconType,
                      int displayMs, int unused = 0);
// Whether the notifier can show a notification now (seams().notifier()).
bool NotificationAvailable();
// What the preferences window reads for either answer: that notifications can be shown, or
// what is missing for them.
QString NotificationState(bool available);

} // namespace NotificationsGlobals
