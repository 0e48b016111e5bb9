// AtspiBus: the accessibility bus a screen reader uses, started as a desktop starts it:
// at-spi-bus-launcher on a given session bus and X display, with accessibility switched on
// (org.a11y.Status.IsEnabled, as while a screen reader runs). The launcher starts the bus's
// daemon, which starts the registry; Qt applications on that session bus find the bus
// through the launcher and join it. address() is the bus, for an AtspiReader. Stopped with
// everything it started when it goes.
//
//   AtspiBus atspi;
//   QVERIFY2(atspi.start(session.address(), x.display()), atspi.error().constData());
//   AtspiReader reader(atspi.address());
#pragma once

#include "HelperProcess.h"

#include <QByteArray>
#include <QString>

class AtspiBus {
public:
    bool start(const QString& sessionBusAddress, const QString& display);
    QString address() const { return m_address; }
    QByteArray error() { return m_error + m_launcher.errors(); }

private:
    HelperProcess m_launcher;
    QString m_address;
    QByteArray m_error;
};
