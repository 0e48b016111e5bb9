/*
 * Runs at-spi-bus-launcher on the given session bus and display, then polls org.a11y.Bus there
 * until GetAddress yields an address, which start() keeps for address(). When start() returns
 * false the reason is in m_error, and error() adds the launcher's own errors to it.
 */
#include "AtspiBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QTest>

bool AtspiBus::start(const QString& sessionBusAddress, const QString& display)
{
    const QString launcher = QStandardPaths::findExecutable(
        QStringLiteral("at-spi-bus-launcher"), {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
    if (launcher.isEmpty()) {
        m_error = "at-spi-bus-launcher is needed (scripts/install-deps installs at-spi2-core)";
        return false;
    }
    m_launcher.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    m_launcher.setEnv(QStringLiteral("DISPLAY"), display);
    if (!m_launcher.start(launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")})) {
        m_error = "at-spi-bus-launcher did not start";
        return false;
    }
    // The object's address keeps the name distinct among live objects; connectToBus returns the
    // existing connection for a name already in use.
    const QString name = QStringLiteral("atspi launcher %1").arg(quintptr(this));
    {
        // Scoped so that this handle is gone before disconnectFromBus, as a connection closes only
        // once no QDBusConnection refers to it.
        QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, name);
        const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        (void)QTest::qWaitFor([&] {
            const QDBusMessage reply = session.call(ask, QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage)
                m_address = reply.arguments().value(0).toString();
            // A launcher that has exited ends the wait before the 30 seconds are up.
            return !m_address.isEmpty() || !m_launcher.running();
        }, 30000);
    }
    QDBusConnection::disconnectFromBus(name);
    if (m_address.isEmpty())
        m_error = "the launcher gave no accessibility bus";
    return !m_address.isEmpty();
}
