// An idle window's timers (the connection tick every 100 ms, the device monitor every
// 200 ms) answer from the application's port list and a stat() of the window's device; they
// never walk the system's serial devices, which reads hundreds of sysfs files each time.
// The reads the process makes over twenty ticks tell.
#include "ListedPorts.h"
#include "PtyPair.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "prefs/AppPorts.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "connection/DataConnection.h"
#include "system/SerialPortList.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QFile>
#include <QTemporaryDir>

class tst_IdleTicks : public QObject {
    Q_OBJECT
private slots:
    void ticksNeverWalkTheDevices_data();
    void ticksNeverWalkTheDevices();
};

namespace {

// Read calls made by this process so far.
qint64 readCalls()
{
    return TestFiles::selfCount("io", "syscr:");
}

}  // namespace

void tst_IdleTicks::ticksNeverWalkTheDevices_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("window's port listed") << true;
    QTest::newRow("window's port absent") << false;
}

void tst_IdleTicks::ticksNeverWalkTheDevices()
{
    QFETCH(bool, listed);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir lists;
    QVERIFY(listOnlyPort(lists, pty.pathA()));
    AppPorts* app = AppPorts::current();
    QVERIFY(!app->Ports().isEmpty());

    TestTerminal w;
    TestTerminal::connectionTimer(w.control())->stop();
    TestTerminal::deviceMonitor(w.control())->stop();
    w->settings<ConnectionSettings>().PortName = listed ? pty.pathA() : QStringLiteral("/dev/ttyQuillmarAbsent0");
    w->connection()->usePortName(w->settings<ConnectionSettings>().PortName);
    for (int i = 0; i < 3; ++i) {  // first draws load pictures and fonts
        TestTerminal::connectionTick(w.control());
        TestTerminal::connection(w.control()).deviceMonitor(false);
    }

    const qint64 before = readCalls();
    QVERIFY(before >= 0);
    for (int i = 0; i < 20; ++i) {
        TestTerminal::connectionTick(w.control());
        TestTerminal::connection(w.control()).deviceMonitor(false);
    }
    const qint64 reads = readCalls() - before - 1;  // less the read of the count itself
    QVERIFY2(reads < 20, qPrintable(QStringLiteral("%1 reads in 20 ticks").arg(reads)));
}

QUILLMAR_TEST_MAIN(tst_IdleTicks)
#include "tst_idleticks.moc"
