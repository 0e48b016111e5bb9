// caffeineDrip: the options of a request that keeps the computer awake while the program
// works. This desktop gets no such request from the program: active() stays false and
// start() and stop() change nothing. App::redbull is never assigned.
#pragma once

#include <QString>
#include <QtGlobal>

class caffeineDrip {
public:
    caffeineDrip() = default;
    virtual ~caffeineDrip();

    virtual void start();
    virtual void stop();
    virtual bool active() const;

    QString Reason;
    bool isBackgroundTask = false;
    bool allowIdleSystemSleep = true;
    bool allowIdleDisplaySleep = true;
    bool allowSuddenTermination = true;
    bool allowAutomaticTermination = true;
    bool latencyCritical = false;
};
