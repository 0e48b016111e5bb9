// Desktop notifications travel over the session bus: on a private bus (dbus-daemon started
// here) a small notification service of this process receives the Notify call with the
// program's name, the title and the text. Without the service nothing is shown and nothing
// fails, and the preferences learn that no notification can be shown.
#include "SessionBus.h"
#include "TestRegistry.h"
#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace {

// The notification service's one method the program calls; every call is kept.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString application, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        int timeout = 0;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(hints);
        calls << Call{application, icon, summary, body, replaces, actions, timeout};
        return uint(calls.size());
    }
};

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

} // namespace

class tst_Notifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void notifyReachesTheService();
    void withoutTheServiceNothingFails();

private:
    SessionBus m_bus;  // a bus of this test alone: no service of the machine can be started on it
    QString m_address;
};

void tst_Notifier::initTestCase()
{
    QVERIFY2(m_bus.start(), m_bus.error().constData());
    m_address = m_bus.address();
    // Before anything in this process asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void tst_Notifier::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("notification service"));
}

void tst_Notifier::notifyReachesTheService()
{
    FakeNotificationService service;
    QDBusConnection peer = QDBusConnection::connectToBus(m_address, QStringLiteral("notification service"));
    QVERIFY(peer.isConnected());
    QVERIFY(peer.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
    QVERIFY(peer.registerService(kNotifications));
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(kNotifications).value());
    QVERIFY(RealNotifier().available());

    RealNotifier notifier;
    notifier.notify(QStringLiteral("Lost Serial Port:"), QStringLiteral("/dev/ttyUSB0 & <b>more</b>"));
    QVERIFY(QTest::qWaitFor([&] { return !service.calls.isEmpty(); }, 10000));
    QCOMPARE(service.calls.size(), 1);
    const FakeNotificationService::Call& c = service.calls.first();
    QCOMPARE(c.application, QStringLiteral("Quillmar"));
    QCOMPARE(c.summary, QStringLiteral("Lost Serial Port:"));
    QCOMPARE(c.body, QStringLiteral("/dev/ttyUSB0 & <b>more</b>"));
    QCOMPARE(c.replaces, 0u);
    QVERIFY(c.actions.isEmpty());
    QCOMPARE(c.timeout, -1);

    peer.unregisterService(kNotifications);
    peer.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

void tst_Notifier::withoutTheServiceNothingFails()
{
    QVERIFY(QTest::qWaitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kNotifications).value(); },
                            5000));
    // Offscreen there is no tray either.
    QVERIFY(!RealNotifier().available());
    RealNotifier notifier;
    notifier.notify(QStringLiteral("Title"), QStringLiteral("Text"));
    // The bus answers the call with an error; the program goes on.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

QUILLMAR_TEST_GUI_MAIN(tst_Notifier)
#include "tst_notifier.moc"
