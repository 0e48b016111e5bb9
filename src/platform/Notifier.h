// Notifier: desktop notifications. Errors the user asked to see as notifications and the
// single-instance notice go here.
#pragma once

#include <QString>

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const QString& title, const QString& text) = 0;
    // A notification can be shown now.
    virtual bool available() = 0;
};

// Sends the notification to the desktop's notification service over the session bus
// (org.freedesktop.Notifications, Notify), without waiting for its answer. Without a session
// bus, or when the service does not answer, the tray's balloon shows it where there is a
// tray, else nothing does.
class RealNotifier final : public Notifier {
public:
    void notify(const QString& title, const QString& text) override;
    // A notification service on the session bus (running, or one the bus starts), or a tray.
    bool available() override;
};
