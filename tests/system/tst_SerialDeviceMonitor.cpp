// The device monitor: when the system's device count changes it rescans and reports the ports
// that came and went, "ports.ini" ptys included; otherwise it does nothing.
#include "FakeSerialDevices.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "prefs/AppPorts.h"
#include "prefs/AppPrefs.h"
#include "system/SerialDeviceMonitor.h"

#include <QTemporaryDir>

// Drives deviceMonitorTick against a SerialPortList whose system devices come from a fake, and
// compares the changes it returns. scan(true) first sets the reference list, DeviceList; a tick
// then compares the length of that list with the system's device count and rescans only when they
// differ. Tests therefore steer a tick by changing the fake's devices between calls. The last test
// goes through AppPorts instead, with its real timer, the preferences and the notifications, and
// so works on state the fixture does not own.
class tst_SerialDeviceMonitor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portsIniPtyAppearsAndDisappears();
    void plugAndUnplug();
    void twoLeaveOneArrives();
    void sameCountIsNoChange();
    void idleWhenSwitchedOff_data();
    void idleWhenSwitchedOff();
    void portInBothListsReportedPerOccurrence();
    void appMonitorRunsEverySecond();

private:
    std::unique_ptr<QTemporaryDir> m_program, m_prefs;
    std::unique_ptr<SerialPortList> m_list;
    // Not owned: it points into the enumerator held by m_list, so it is valid only from init until
    // cleanup resets the list.
    FakeSerialDevices* m_system = nullptr;
};

namespace {
// The text of an arrival is the display name, with the description in brackets if there is one.
PortChange found(const QString& text) { return {true, text}; }
// A lost port is reported by its bare name, since DeviceList keeps names and no descriptions.
PortChange lost(const QString& text) { return {false, text}; }
}

void tst_SerialDeviceMonitor::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<QTemporaryDir>();
    m_list = std::make_unique<SerialPortList>();
    auto fake = std::make_unique<FakeSerialDevices>();
    // Taken before the move, after which the local pointer is empty.
    m_system = fake.get();
    m_list->setEnumerator(std::move(fake));
    // Both folders start empty, so no "ports.ini" of the machine running the test gets into the
    // list.
    m_list->locations = {m_program->path(), m_prefs->path()};
}

void tst_SerialDeviceMonitor::cleanup()
{
    m_list.reset();
    m_program.reset();
    m_prefs.reset();
}

void tst_SerialDeviceMonitor::portsIniPtyAppearsAndDisappears()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QFile ini(m_prefs->filePath("ports.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(pty.pathA().toUtf8() + "\n");
    ini.close();

    // At start the reference list holds only what the system enumerates: nothing.
    m_list->scan(true);
    QCOMPARE(m_list->Ports.size(), 1);
    // The pty is in Ports but not in DeviceList, so 0 reference names meet 0 system devices and
    // the tick does nothing.
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{});

    // The first change the monitor handles also reports the ports.ini pty as new.
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0", "Fake adapter")};
    // Now 0 names meet 1 device, so the tick rescans and reports each port that DeviceList lacks,
    // the pty included.
    QCOMPARE(deviceMonitorTick(*m_list, true),
             (QList<PortChange>{found("/dev/ttyFAKE0 (Fake adapter)"), found(pty.pathA())}));
    // A handled change puts every listed port into the reference list, unlike scan(true), which
    // takes only the enumerated ones.
    QCOMPARE(m_list->DeviceList, (QStringList{"/dev/ttyFAKE0", pty.pathA()}));

    // The reference list is now longer than the system's count: every tick rescans, and
    // the pty going away is reported.
    pty.stop();
    // 2 names against 1 device forces the rescan; without that difference the loss of a pty would
    // go unseen, as the system does not count it.
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{lost(pty.pathA())});
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyFAKE0"});

    // It comes back while the adapter leaves.
    QVERIFY(pty.restart());
    m_system->devices.clear();
    // 1 name against 0 devices: arrivals come first in the result, then losses.
    QCOMPARE(deviceMonitorTick(*m_list, true), (QList<PortChange>{found(pty.pathA()), lost("/dev/ttyFAKE0")}));
    QCOMPARE(m_list->DeviceList, QStringList{pty.pathA()});
}

void tst_SerialDeviceMonitor::plugAndUnplug()
{
    m_list->scan(true);
    m_system->devices = {FakeSerialDevices::device("/dev/ttyUSB0", "USB Serial")};
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{found("/dev/ttyUSB0 (USB Serial)")});
    QCOMPARE(m_list->Ports.size(), 1);
    // The tick before brought DeviceList to 1 name, which equals the count, so the same device is
    // not reported again.
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{});
    m_system->devices.clear();
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{lost("/dev/ttyUSB0")});
    QVERIFY(m_list->Ports.isEmpty());
}

void tst_SerialDeviceMonitor::twoLeaveOneArrives()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyS0"), FakeSerialDevices::device("/dev/ttyS1")};
    m_list->scan(true);
    m_system->devices = {FakeSerialDevices::device("/dev/ttyACM0")};
    // 2 names against 1 device. The losses follow the order of the old reference list.
    QCOMPARE(deviceMonitorTick(*m_list, true),
             (QList<PortChange>{found("/dev/ttyACM0"), lost("/dev/ttyS0"), lost("/dev/ttyS1")}));
}

void tst_SerialDeviceMonitor::sameCountIsNoChange()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyS0")};
    m_list->scan(true);
    m_system->devices = {FakeSerialDevices::device("/dev/ttyS1")};  // swapped within one tick
    // Only the counts are compared, and 1 equals 1. The swap stays unseen, and the old name stays
    // in DeviceList until a tick finds the counts different.
    QCOMPARE(deviceMonitorTick(*m_list, true), QList<PortChange>{});
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyS0"});
}

void tst_SerialDeviceMonitor::idleWhenSwitchedOff_data()
{
    QTest::addColumn<bool>("autoRefresh");
    QTest::addColumn<bool>("skipEnumeration");
    // Either switch alone is enough to keep the monitor idle.
    QTest::newRow("auto refresh off") << false << false;
    QTest::newRow("enumeration skipped") << true << true;
    QTest::newRow("both") << false << true;
}

void tst_SerialDeviceMonitor::idleWhenSwitchedOff()
{
    QFETCH(bool, autoRefresh);
    QFETCH(bool, skipEnumeration);
    m_list->scan(true);
    m_list->skipEnumeration = skipEnumeration;
    // With 0 reference names and 1 device, a tick that was not switched off would report this
    // port.
    m_system->devices = {FakeSerialDevices::device("/dev/ttyUSB0")};
    // Read after the scan, which may itself ask for the count; an equal number later proves that
    // the tick did not even query the system.
    const int counted = m_system->counts;
    QCOMPARE(deviceMonitorTick(*m_list, autoRefresh), QList<PortChange>{});
    QCOMPARE(m_system->counts, counted);
    QVERIFY(m_list->Ports.isEmpty());
}

void tst_SerialDeviceMonitor::portInBothListsReportedPerOccurrence()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QFile ini(m_prefs->filePath("ports.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(pty.pathA().toUtf8());
    ini.close();
    m_list->scan(true);  // the pty from ports.ini only; DeviceList empty
    m_system->devices = {FakeSerialDevices::device(pty.pathA())};
    // The system and "ports.ini" both name the pty, and the list keeps both entries, so one device
    // yields two reports.
    QCOMPARE(deviceMonitorTick(*m_list, true), (QList<PortChange>{found(pty.pathA()), found(pty.pathA())}));
    QCOMPARE(m_list->DeviceList, (QStringList{pty.pathA(), pty.pathA()}));
    pty.stop();
    m_system->devices.clear();
    // With the pty stopped its "ports.ini" line no longer resolves either, so both entries vanish:
    // 2 names against 0 devices.
    QCOMPARE(deviceMonitorTick(*m_list, true), (QList<PortChange>{lost(pty.pathA()), lost(pty.pathA())}));
}

void tst_SerialDeviceMonitor::appMonitorRunsEverySecond()
{
    AppPorts* app = AppPorts::current();
    auto fake = std::make_unique<FakeSerialDevices>();
    FakeSerialDevices* system = fake.get();
    app->serialPortList().setEnumerator(std::move(fake));
    app->serialPortList().locations = {m_program->path(), m_prefs->path()};
    // A silent scan with refresh, so that the monitor starts from an empty reference list.
    app->GetSerialPorts(false, true);

    app->StartDeviceMonitor();
    QVERIFY(app->DeviceMonitor);
    QCOMPARE(app->DeviceMonitor->interval(), 1000);
    QVERIFY(app->DeviceMonitor->isActive());
    app->StartDeviceMonitor();  // a second call makes no second timer
    QCOMPARE(QCoreApplication::instance()->findChildren<QTimer*>().count(app->DeviceMonitor), 1);

    // Idle until the preference switches it on (App's preferences start false).
    system->devices = {FakeSerialDevices::device("/dev/ttyUSB0", "USB Serial")};
    QVERIFY(!AppPrefs::current()->Pref_AutoRefreshSerialPorts);
    const int counted = system->counts;
    // Called directly, so the check does not depend on waiting for the timer.
    app->DeviceMonitorAction();
    QCOMPARE(system->counts, counted);

    // Silent without notifications allowed; the lists still follow the system.
    AppPrefs::current()->Pref_AutoRefreshSerialPorts = true;
    // The wait runs the event loop, which lets the timer tick; 5000 ms leaves room for several
    // ticks of 1000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(app->Ports().size(), 1, 5000);
    QCOMPARE(app->DeviceList(), QStringList{"/dev/ttyUSB0"});
    QVERIFY(TestSeams::notifier()->notes.isEmpty());

    AppPrefs::current()->Pref_AllowNotifications = true;
    system->devices.clear();
    // Exactly one note: the arrival handled while notifications were off is not made up for later.
    QTRY_COMPARE_WITH_TIMEOUT(TestSeams::notifier()->notes.size(), 1, 5000);
    QCOMPARE(TestSeams::notifier()->notes.at(0), qMakePair(QStringLiteral("Quillmar"), QStringLiteral("Lost Serial Port: /dev/ttyUSB0")));
    system->devices = {FakeSerialDevices::device("/dev/ttyUSB0", "USB Serial")};
    QTRY_COMPARE_WITH_TIMEOUT(TestSeams::notifier()->notes.size(), 2, 5000);
    QCOMPARE(TestSeams::notifier()->notes.at(1),
             qMakePair(QStringLiteral("Quillmar"), QStringLiteral("Found New Serial Port: /dev/ttyUSB0 (USB Serial)")));

    // Skipping enumeration stops the monitor whatever auto refresh says.
    AppPrefs::current()->Pref_SkipPortEnumeration = true;
    // Auto refresh is still on and the counts now differ, so only the skip preference can hold the
    // action back.
    system->devices.clear();
    app->DeviceMonitorAction();
    QCOMPARE(TestSeams::notifier()->notes.size(), 2);
    QCOMPARE(app->Ports().size(), 1);
    // The timer is not the fixture's. Left running, it could tick after cleanup has removed the
    // folders that the list reads.
    app->DeviceMonitor->stop();
}

QUILLMAR_TEST_MAIN(tst_SerialDeviceMonitor)
#include "tst_SerialDeviceMonitor.moc"
