// The status bar's port tooltip for a listed serial port: a pty named in "ports.ini" has
// its device as driver name, and Linux reports no rated or maximum speed, which the
// tooltip calls unavailable (as the options dialog does), never 0.
#include "ListedPorts.h"
#include "PtyPair.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "connection/DataConnection.h"
#include "system/SerialPortList.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

class tst_PortInfoTooltip : public QObject {
    Q_OBJECT
private slots:
    void speedsLinuxDoesNotReportAreUnavailable();
};

void tst_PortInfoTooltip::speedsLinuxDoesNotReportAreUnavailable()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir lists;
    QVERIFY(listOnlyPort(lists, pty.pathA()));

    TestTerminal w;
    w->settings<ConnectionSettings>().PortName = pty.pathA();
    w->connection()->usePortName(pty.pathA());
    TestTerminal::indicators(w.control()).showStatus();
    QCOMPARE(TestTerminal::statusLabel(w.control(), 0)->toolTip(), QStringLiteral("Input Driver Name: %1\nOutput Driver Name: %1\n"
                                                       "Rated Speed: unavailable\nMaximum Speed: unavailable")
                                            .arg(pty.pathA()));
}

QUILLMAR_TEST_MAIN(tst_PortInfoTooltip)
#include "tst_portinfotooltip.moc"
