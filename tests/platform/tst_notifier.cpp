// Desktop notifications travel over the session bus: on a private bus (dbus-daemon started
// here) a small notification service of this process receives the Notify call with the
// program's name, the title and the text. Without the service nothing is shown and nothing
// fails, and the preferences learn that no notification can be shown.
#include "TestRegistry.h"
#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
};

void tst_Notifier::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon is needed (scripts/install-deps installs it)");
    QVERIFY(m_dir.isValid());
    // A bus of this test alone: no service of the machine can be started on it.
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir="
                 + QFile::encodeName(m_dir.path())
                 + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    m_bus.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address")});
    QVERIFY(m_bus.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.state() != QProcess::Running; }, 10000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY2(!m_address.isEmpty(), m_bus.readAllStandardError().constData());
    // Before anything in this process asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void tst_Notifier::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("notification service"));
    m_bus.kill();
    m_bus.waitForFinished(5000);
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
