// SessionBus: a D-Bus session bus of the test's own: dbus-daemon with a configuration that
// lists no services, listening in a temporary folder, so nothing reaches or starts a service
// of the user's session. address() is what DBUS_SESSION_BUS_ADDRESS takes. Stopped with
// everything it started when it goes.
//
//   SessionBus bus;
//   QVERIFY2(bus.start(), bus.error().constData());
//   QDBusConnection c = QDBusConnection::connectToBus(bus.address(), QStringLiteral("peer"));
#pragma once

#include "HelperProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class SessionBus {
public:
    bool start();
    QString address() const { return m_address; }
    QByteArray error() { return m_error + m_daemon.errors(); }

private:
    QTemporaryDir m_dir;
    HelperProcess m_daemon;
    QString m_address;
    QByteArray m_error;
};
