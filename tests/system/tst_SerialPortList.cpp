// The serial-port list: system devices then "ports.ini" names (socat ptys as real devices),
// the lookups by index and name, rescans, and the warnings App::GetSerialPorts shows.
#include "FakeSerialDevices.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "prefs/AppPorts.h"
#include "system/SerialPortList.h"

#include <QTemporaryDir>

// Feeds a SerialPortList from a fake enumerator, "ports.ini" files in temporary folders and a real
// pty pair, then checks the list and the lookups on it. Each scan rebuilds Ports with the system's
// devices first; the reference list DeviceList changes only on a scan with refresh that really
// enumerates. Lookups by name may rescan on their own, so the order of calls in a test matters.
// The last two tests go through AppPorts, which turns scan warnings into message boxes, and reset
// the shared TestSeams first.
class tst_SerialPortList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portsIniAddsResolvableDevices();
    void portsIniLines_data();
    void portsIniLines();
    void programFolderHidesPrefsFolder();
    void duplicatesStayAndFirstWins();
    void deviceListHoldsOnlyEnumeratedNames();
    void skipEnumeration();
    void enumerationErrorKeepsTheOtherDevices();
    void portNameByIndex();
    void portNumberRescansForANewPort();
    void negativeSpeedIsNotAvailable();
    void systemHasPortChangesNothing();
    void descriptorsFromDevices();
    void appWarnings_data();
    void appWarnings();
    void deferredScanWarnsWhenCompleted();

private:
    void writePortsIni(const QString& folder, const QByteArray& content);
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<QTemporaryDir> m_program, m_prefs;
    std::unique_ptr<SerialPortList> m_list;
    // Points into the enumerator that m_list owns; tests change the system's devices through it,
    // and it must not be used once the list is reset.
    FakeSerialDevices* m_system = nullptr;
};

void tst_SerialPortList::init()
{
    m_pty = std::make_unique<PtyPair>();
    // A failure here leaves init early, and Qt Test then does not run the test function, so no
    // test meets the members that are still null.
    QVERIFY(m_pty->isValid());
    m_program = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<QTemporaryDir>();
    m_list = std::make_unique<SerialPortList>();
    auto fake = std::make_unique<FakeSerialDevices>();
    m_system = fake.get();
    m_list->setEnumerator(std::move(fake));
    // The order matters: the program folder is looked at before the preferences folder.
    m_list->locations = {m_program->path(), m_prefs->path()};
}

void tst_SerialPortList::cleanup()
{
    m_list.reset();
    m_pty.reset();
    m_program.reset();
    m_prefs.reset();
}

void tst_SerialPortList::writePortsIni(const QString& folder, const QByteArray& content)
{
    QFile f(QDir(folder).filePath("ports.ini"));
    // On failure this returns from the helper only. The test is marked as failed, but the caller
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is closed when f goes out of scope, so the content is on disk before the caller
    // scans.
    f.write(content);
}

// Keeps order and duplicates, both of which the tests compare.
static QStringList names(const QList<PortObject>& ports)
{
    QStringList out;
    for (const PortObject& p : ports)
        out << p.Name;
    return out;
}

void tst_SerialPortList::portsIniAddsResolvableDevices()
{
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8() + "\n");
    // The system has no devices here, but one port from "ports.ini" is enough to avoid the NoPorts
    // warning.
    QCOMPARE(m_list->scan(true), SerialPortList::ScanWarning::None);
    QCOMPARE(names(m_list->Ports), QStringList{m_pty->pathA()});
    QCOMPARE(m_list->Ports.first().Port->systemLocation, m_pty->pathA());

    // The pty gone, the same file adds nothing and the list is empty.
    m_pty->stop();
    // Ports is rebuilt without refresh too, and each "ports.ini" name is resolved again on every
    // scan.
    QCOMPARE(m_list->scan(false), SerialPortList::ScanWarning::NoPorts);
    QVERIFY(m_list->Ports.isEmpty());
}

void tst_SerialPortList::portsIniLines_data()
{
    QTest::addColumn<QString>("content");  // %A and %B stand for the pty paths
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two lines, CR LF") << "%A\r\n%B\r\n" << QStringList{"%A", "%B"};
    // A lone CR ends a line as well, and the ports follow the order of the file, not that of the
    // pty pair.
    QTest::newRow("CR only") << "%B\r%A" << QStringList{"%B", "%A"};
    QTest::newRow("blank lines skipped") << "\n   \n%A\n\n" << QStringList{"%A"};
    QTest::newRow("blanks around a name are kept, so it does not resolve") << "  %A\n%B  \n" << QStringList{};
    QTest::newRow("missing path skipped") << "/nonexistent/tty\n%A\n" << QStringList{"%A"};
    QTest::newRow("regular file is no device") << "%F\n" << QStringList{};
    QTest::newRow("comment-looking line is a name") << "# %A\n" << QStringList{};
}

void tst_SerialPortList::portsIniLines()
{
    QFETCH(QString, content);
    QFETCH(QStringList, expected);
    // The file really exists, so its row tests that a path must be a device, not merely be
    // present.
    const QString regularFile = m_prefs->filePath("plain.txt");
    QFile(regularFile).open(QIODevice::WriteOnly);
    // The pty paths are known only at run time, so the table holds placeholders. The content and
    // the expected names go through the same replacement.
    auto expand = [&](QString s) {
        return s.replace("%A", m_pty->pathA()).replace("%B", m_pty->pathB()).replace("%F", regularFile);
    };
    writePortsIni(m_prefs->path(), expand(content).toUtf8());
    // The warning is not checked, because rows that resolve to nothing would rightly return
    // NoPorts.
    m_list->scan(true);
    QStringList want;
    for (const QString& e : expected)
        want << expand(e);
    QCOMPARE(names(m_list->Ports), want);
}

void tst_SerialPortList::programFolderHidesPrefsFolder()
{
    writePortsIni(m_program->path(), m_pty->pathB().toUtf8());
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8());
    m_list->scan(true);
    // The files are not merged: once the program folder has a "ports.ini", the one in the
    // preferences folder is not used.
    QCOMPARE(names(m_list->Ports), QStringList{m_pty->pathB()});
}

void tst_SerialPortList::duplicatesStayAndFirstWins()
{
    // The pty is given to the fake as a system device too, with a description that a pty alone
    // would not have.
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0"), FakeSerialDevices::device(m_pty->pathA(), "Adapter")};
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8());
    m_list->scan(true);
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyFAKE0", m_pty->pathA(), m_pty->pathA()}));
    // The name stands at 1 and 2, and the lookup returns the first.
    QCOMPARE(m_list->portNumber(m_pty->pathA()), 1);
    // The ports.ini entry of an enumerated device carries its description too.
    QCOMPARE(m_list->Ports.at(2).Description(), QStringLiteral("Adapter"));
}

void tst_SerialPortList::deviceListHoldsOnlyEnumeratedNames()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8());
    m_list->scan(true);
    // The pty is in Ports but not here, since only enumerated names count as reference.
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyFAKE0"});
    m_system->devices.clear();
    m_list->scan(false);  // without refresh the reference list stays
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyFAKE0"});
    m_list->scan(true);
    // With refresh the reference list follows the system, even down to empty.
    QCOMPARE(m_list->DeviceList, QStringList{});
}

void tst_SerialPortList::skipEnumeration()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    m_list->scan(true);
    m_list->skipEnumeration = true;
    const int counted = m_system->counts;
    QCOMPARE(m_list->scan(true), SerialPortList::ScanWarning::NoPorts);
    QCOMPARE(m_system->counts, counted);  // the system was not asked
    // A refresh was asked for, but without enumeration there is nothing to refresh from, so the
    // old reference list stays while Ports is emptied.
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyFAKE0"});
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8());
    // Skipping concerns the system only; "ports.ini" is still read.
    QCOMPARE(m_list->scan(true), SerialPortList::ScanWarning::None);
    QCOMPARE(names(m_list->Ports), QStringList{m_pty->pathA()});
}

void tst_SerialPortList::enumerationErrorKeepsTheOtherDevices()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0"), FakeSerialDevices::device("/dev/ttyFAKE1"),
                         FakeSerialDevices::device("/dev/ttyFAKE2")};
    // The device at index 1 fails, which drops that device alone and does not end the enumeration.
    m_system->failingIndex = 1;
    QCOMPARE(m_list->scan(true), SerialPortList::ScanWarning::EnumerationError);
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyFAKE0", "/dev/ttyFAKE2"}));

    // A failing scan that finds nothing warns of the failure only.
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    m_system->failingIndex = 0;
    // The list is empty here too, but the failure takes precedence over NoPorts.
    QCOMPARE(m_list->scan(true), SerialPortList::ScanWarning::EnumerationError);
    QVERIFY(m_list->Ports.isEmpty());
}

void tst_SerialPortList::portNameByIndex()
{
    // An empty list has no first port to fall back on, so index 0 gives an empty name and the
    // default name below gives -1.
    QCOMPARE(m_list->portName(0), QString());
    QCOMPARE(m_list->portNumber("DefaultPortName"), -1);
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0"), FakeSerialDevices::device("/dev/ttyFAKE1")};
    m_list->scan(true);
    // A negative index gives an empty name, so the -1 of a failed lookup does not turn into the
    // first port.
    QCOMPARE(m_list->portName(-1), QString());
    QCOMPARE(m_list->portName(1), QStringLiteral("/dev/ttyFAKE1"));
    // Past the end falls back to the first port: with 2 entries, index 2 gives the name at 0.
    QCOMPARE(m_list->portName(2), QStringLiteral("/dev/ttyFAKE0"));
    // This reserved name stands for the first port, whatever it is called, and is found only while
    // the list has one.
    QCOMPARE(m_list->portNumber("DefaultPortName"), 0);
    QCOMPARE(m_list->portName(m_list->portNumber("DefaultPortName")), QStringLiteral("/dev/ttyFAKE0"));
    QCOMPARE(m_list->portNumber("/dev/ttyNONE"), -1);
}

void tst_SerialPortList::portNumberRescansForANewPort()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    m_list->scan(true);
    // A device that appeared since the last scan is found by one silent rescan.
    m_system->devices.append(FakeSerialDevices::device("/dev/ttyFAKE1"));
    QCOMPARE(m_list->portNumber("/dev/ttyFAKE1"), 1);
    QCOMPARE(m_list->Ports.size(), 2);
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyFAKE0"});  // the reference list stays

    // A pty named explicitly joins the list after the system's devices and stays in it
    // through later scans while it exists.
    QCOMPARE(m_list->portNumber(m_pty->pathA()), 2);
    m_list->scan(false);
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyFAKE0", "/dev/ttyFAKE1", m_pty->pathA()}));
    m_pty->stop();
    m_list->scan(false);
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyFAKE0", "/dev/ttyFAKE1"}));
    // The lookup tries the path again, but no device is there now.
    QCOMPARE(m_list->portNumber(m_pty->pathA()), -1);
    QVERIFY(m_pty->restart());
    // The pty is back at the same path, so the same lookup succeeds without any scan by the test.
    QCOMPARE(m_list->portNumber(m_pty->pathA()), 2);

    // Listed in ports.ini as well, it is not added a second time.
    writePortsIni(m_prefs->path(), m_pty->pathA().toUtf8());
    m_list->scan(false);
    // One entry only, unlike an enumerated device that is also in "ports.ini", which is listed
    // twice.
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyFAKE0", "/dev/ttyFAKE1", m_pty->pathA()}));

    // A name that resolves to nothing is not remembered.
    QCOMPARE(m_list->portNumber("/nonexistent/tty"), -1);
    // Only names that resolved to a device are kept for later scans; otherwise each mistyped name
    // would be tried again every time.
    QVERIFY(!m_list->explicitNames.contains("/nonexistent/tty"));
}

void tst_SerialPortList::negativeSpeedIsNotAvailable()
{
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    m_list->scan(true);
    // The third argument is the speed; -1 marks a device that exists but cannot be used.
    m_system->devices.append(FakeSerialDevices::device("/dev/ttyBROKEN", QString(), -1));
    // The port is not in Ports yet, so the answer comes from the system's device, and its negative
    // speed makes it unavailable.
    QVERIFY(!m_list->isPortAvailable("/dev/ttyBROKEN"));
    QCOMPARE(m_list->Ports.size(), 1);  // no rescan was made
    m_list->scan(false);
    // The speed is still -1, but for a port already in Ports being listed is enough.
    QVERIFY(m_list->isPortAvailable("/dev/ttyBROKEN"));  // listed now
}

void tst_SerialPortList::systemHasPortChangesNothing()
{
    // No such device file is needed: the name resolves because the fake enumerates it.
    writePortsIni(m_prefs->path(), QByteArray("/dev/ttyLISTED\n"));
    m_system->devices = {FakeSerialDevices::device("/dev/ttyLISTED")};
    m_list->scan(true);
    m_system->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    // Asks the system as it is now, so a device missing from Ports is found.
    QVERIFY(m_list->systemHasPort("/dev/ttyFAKE0"));
    QVERIFY(!m_list->systemHasPort("/dev/ttyLISTED"));  // ports.ini is not read
    // A pty is never enumerated; the system has it while its path is a device.
    QVERIFY(m_list->systemHasPort(m_pty->pathA()));
    m_pty->stop();
    QVERIFY(!m_list->systemHasPort(m_pty->pathA()));
    // Still the result of the one scan, with the name once from the system and once from
    // "ports.ini"; the queries above touched neither list.
    QCOMPARE(names(m_list->Ports), (QStringList{"/dev/ttyLISTED", "/dev/ttyLISTED"}));
    QCOMPARE(m_list->DeviceList, QStringList{"/dev/ttyLISTED"});
}

void tst_SerialPortList::descriptorsFromDevices()
{
    // A default descriptor has no device behind it, and its fields must still be readable.
    const PortObject none;
    QVERIFY(!none.Port);
    QCOMPARE(none.Name, QString());
    QCOMPARE(none.RatedSpeed, 0);
    QCOMPARE(none.Description(), QString());

    SerialDevice d = FakeSerialDevices::device("/dev/ttyUSB7", "USB Serial", 0);
    d.manufacturer = "Maker";
    const PortObject p(d);
    QCOMPARE(p.Name, QStringLiteral("/dev/ttyUSB7"));
    // Both names carry the same device path.
    QCOMPARE(p.InputDriverName, QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(p.Description(), QStringLiteral("USB Serial"));
    QCOMPARE(p.Manufacturer, QStringLiteral("Maker"));
    QCOMPARE(p.displayName(), QStringLiteral("/dev/ttyUSB7 (USB Serial)"));
    // Without a description the display name is the bare path, with no empty brackets.
    QCOMPARE(PortObject(FakeSerialDevices::device("/dev/ttyS9")).displayName(), QStringLiteral("/dev/ttyS9"));

    // A pty is a device by its path, with no description from the system.
    const auto pty = SystemSerialDevices::characterDevice(m_pty->pathA());
    QVERIFY(pty);
    QCOMPARE(PortObject(pty).Description(), QString());
    // The system knows nothing of the pty, so there is no value at all here, whereas Description
    // turns that into an empty string.
    QVERIFY(!PortObject::GetSerialPortDescription(m_pty->pathA()));
    QVERIFY(!SystemSerialDevices::characterDevice(m_prefs->path()));  // a folder is no device
}

void tst_SerialPortList::appWarnings_data()
{
    QTest::addColumn<bool>("showWarnings");
    // The index of the device that fails, or -1 for none.
    QTest::addColumn<int>("failingIndex");
    QTest::addColumn<bool>("withDevice");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no ports, warnings on") << true << -1 << false << "No Serial Ports found.";
    QTest::newRow("no ports, warnings off") << false << -1 << false << "";
    // The only device fails, so the list ends up empty as well, yet just the enumeration error is
    // expected.
    QTest::newRow("enumeration error") << true << 0 << true << "Error enumerating Serial Ports.";
    QTest::newRow("enumeration error, warnings off") << false << 0 << true << "";
    QTest::newRow("a port, no warning") << true << -1 << true << "";
}

void tst_SerialPortList::appWarnings()
{
    QFETCH(bool, showWarnings);
    QFETCH(int, failingIndex);
    QFETCH(bool, withDevice);
    QFETCH(QString, warning);
    // The prompter is shared, so without a reset the messages of an earlier row would be counted
    // here.
    TestSeams::reset();
    AppPorts* app = AppPorts::current();
    auto fake = std::make_unique<FakeSerialDevices>();
    if (withDevice)
        fake->devices = {FakeSerialDevices::device("/dev/ttyFAKE0")};
    fake->failingIndex = failingIndex;
    app->serialPortList().setEnumerator(std::move(fake));
    app->serialPortList().locations = {m_program->path(), m_prefs->path()};

    app->GetSerialPorts(showWarnings, true);
    const auto& messages = TestSeams::prompter()->messages();
    if (warning.isEmpty()) {
        QVERIFY(messages.isEmpty());
        return;
    }
    // Exactly one box, even when a failed enumeration also leaves no ports.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, QStringLiteral("Quillmar - Warning"));
    QCOMPARE(messages.first().text, warning);
    QCOMPARE(messages.first().icon, Prompter::Icon::Stop);
    QCOMPARE(messages.first().buttons, QStringList{"OK"});
}

void tst_SerialPortList::deferredScanWarnsWhenCompleted()
{
    TestSeams::reset();
    AppPorts* app = AppPorts::current();
    auto devices = std::make_unique<FakeSerialDevices>();
    // Stays valid after the move, because the application's list keeps the enumerator alive.
    FakeSerialDevices* fake = devices.get();
    app->serialPortList().setEnumerator(std::move(devices));
    app->serialPortList().locations = {m_program->path(), m_prefs->path()};

    app->DeferSerialPortScan(true);
    // Deferring only notes the request; the system has not been asked yet.
    QCOMPARE(fake->counts, 0);
    // A use of the list before the due point scans at once, without a message box there.
    QCOMPARE(app->GetPortName(0), QString());
    QCOMPARE(fake->counts, 1);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    app->CompleteSerialPortScan();
    // The early use already did the scan, so completing it does not scan again and only shows the
    // warning held back until now.
    QCOMPARE(fake->counts, 1);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QStringLiteral("No Serial Ports found."));
    app->CompleteSerialPortScan();  // shown once
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);

    // Completed at the due point, the scan finds the port that is there by then.
    TestSeams::reset();
    fake->devices = {FakeSerialDevices::device(QStringLiteral("/dev/ttyFAKE1"))};
    app->DeferSerialPortScan(true);
    app->CompleteSerialPortScan();
    // One more than before: the deferred scan ran once, on completion, and the lookup below needs
    // no further one.
    QCOMPARE(fake->counts, 2);
    QCOMPARE(app->GetPortName(0), QStringLiteral("/dev/ttyFAKE1"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_SerialPortList)
#include "tst_SerialPortList.moc"
