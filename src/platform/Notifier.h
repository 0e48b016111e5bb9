// Notifier: desktop notifications. Errors the user asked to see as notifications and the
// single-instance notice go here.
#pragma once

#include <QString>

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const QString& title, const QString& text) = 0;
};

// Uses notify-send when it is installed (argument list, no shell), else the tray's balloon
// when there is a tray, else nothing.
class RealNotifier final : public Notifier {
public:
    void notify(const QString& title, const QString& text) override;
};
