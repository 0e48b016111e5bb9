// The status bar's texts for the situations a user sees: serial, TCP client and server,
// NULL, closed with and without an error, capture and macro suffixes, the 24-hour wrap.
#include "TestRegistry.h"
#include "connection/StatusLabelText.h"

#include <QTest>
#include <QTimeZone>

// Status inputs are filled in by hand and run through buildStatusLabelTexts(), statusColour() and
// StatusLabelMemo, with no port or window behind them. Rows start from serial9600() or tcp() and
// change only the fields that matter, so a row shows which input causes which text. Times come
// from at(), never from the clock, which makes elapsed times exact. The memo test is one sequence
// in which each call depends on what the calls before it left behind. The declaration below lets a
// whole set of inputs travel as one test column.
Q_DECLARE_METATYPE(StatusLabelInputs)

namespace {

// Seconds from a fixed moment; a negative value lies before it, so at(-65) is 65 seconds earlier
// than at(0). UTC keeps local clock changes out of the differences.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + secs, QTimeZone::utc());
}

// A closed port with equal times, so no time has elapsed. isDevice and hasBaudRate keep their
// defaults, which is what makes the line settings appear.
StatusLabelInputs serial9600()
{
    StatusLabelInputs in;
    in.portName = "/dev/ttyUSB0";
    in.baudText = "9600";
    in.dataBitsText = "8";
    in.parityLetter = "N";
    in.stopBitsText = "1";
    in.now = at(0);
    in.connectionTime = at(0);
    return in;
}

// Without a device or baud rate the port text is the name alone. The name also decides the side
// given in the tooltip.
StatusLabelInputs tcp(const QString& name)
{
    StatusLabelInputs in;
    in.isDevice = in.hasBaudRate = false;
    in.portName = name;
    in.now = at(0);
    in.connectionTime = at(0);
    return in;
}

}  // namespace

class tst_StatusLabelText : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void portTooltipOfAListedPort();
    void captureTooltipAndPauseLabel();
    void colours();
    void memoTellsWhatChanged();
};

void tst_StatusLabelText::texts_data()
{
    QTest::addColumn<StatusLabelInputs>("in");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<int>("connectionColour");

    {
        StatusLabelInputs in = serial9600();
        // The entry has to exist before its description can be set through it.
        in.port = StatusPortInfo{};
        in.port->description = "USB Serial Port";
        in.flowCTS = true;
        in.portOpen = true;
        in.showTimer = in.showCounts = true;
        // 65 seconds before now is one minute and five seconds, hence 00:01:05.
        in.connectionTime = at(-65);
        in.bytesRX = 120;
        in.bytesTX = 45;
        QTest::newRow("serial open, described, timer and counts")
            << in << "/dev/ttyUSB0 (USB Serial Port) / 9600 8-N-1 / CTS" << "Connected 00:01:05, 120 / 45 bytes"
            << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in = serial9600();
        // With xoffActive the text says XOFF where it would otherwise say XON, after DTR. The
        // closed port also decides the rest: the macro counts as paused and the colour is Alert,
        // not Macro.
        in.flowDTR = in.flowXON = in.xoffActive = true;
        in.lastError = "Framing Error";
        in.macroRunning = true;
        QTest::newRow("serial closed after an error, macro waiting")
            << in << "/dev/ttyUSB0 / 9600 8-N-1 / DTR / XOFF" << "Disconnected (Framing Error), Macro paused"
            << int(StatusColour::Alert);
    }
    {
        StatusLabelInputs in = serial9600();
        in.flowXON = true;
        QTest::newRow("closed without error, XON") << in << "/dev/ttyUSB0 / 9600 8-N-1 / XON" << "Disconnected"
                                                    << int(StatusColour::Alert);
    }
    {
        StatusLabelInputs in = serial9600();
        // An empty list replaces the whole port text, settings included, although a port name is
        // still set.
        in.portsEmpty = true;
        QTest::newRow("no serial ports") << in << "No Serial Ports found" << "Disconnected" << int(StatusColour::Alert);
    }
    {
        StatusLabelInputs in = serial9600();
        // Here only the name is replaced; the settings stay.
        in.portName.clear();
        QTest::newRow("no port selected") << in << "No port selected / 9600 8-N-1" << "Disconnected"
                                          << int(StatusColour::Alert);
    }
    {
        StatusLabelInputs in = serial9600();
        // A refused request hides the settings and the flow control behind one question mark, so
        // the CTS set here must not show.
        in.ioctlError = in.flowCTS = in.portOpen = true;
        QTest::newRow("control request refused") << in << "/dev/ttyUSB0 / ?" << "Connected" << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in = serial9600();
        in.portOpen = in.showTimer = true;
        // 25 h 3 min is 90180 s; less one day of 86400 s, 3780 s remain, shown as 01:03:00.
        in.connectionTime = at(-(25 * 3600 + 3 * 60));
        QTest::newRow("elapsed time wraps at 24 h") << in << "/dev/ttyUSB0 / 9600 8-N-1" << "Connected 01:03:00"
                                                    << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in = tcp("TCPSERVER:5000");
        // The port is open in both server rows; awaitingPeer alone turns Connected into Listening.
        in.portOpen = in.awaitingPeer = true;
        QTest::newRow("server listening") << in << "TCPSERVER:5000" << "Listening" << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in = tcp("TCPSERVER:5000");
        in.portOpen = true;
        in.acceptedPeer = "127.0.0.1";
        // captureEnabled separates capturing from paused, and showCaptureName adds the file name
        // without its directory.
        in.captureOpen = in.captureEnabled = in.showCaptureName = true;
        in.captureBytes = 512;
        in.captureFile = "/tmp/logs/log.txt";
        QTest::newRow("server with peer, capturing")
            << in << "TCPSERVER:5000 \u2190 127.0.0.1" << "Connected, Capturing... 512 Bytes \u2192 log.txt"
            << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in = tcp("TCP:localhost:23");
        in.portOpen = true;
        // captureEnabled stays unset, which gives the paused wording with the byte count still
        // shown.
        in.captureOpen = true;
        in.captureBytes = 7;
        in.captureFile = "/tmp/logs/log.txt";
        in.macroRunning = true;
        in.macroLabel = "login";
        QTest::newRow("client, capture paused, macro running")
            << in << "TCP:localhost:23" << "Connected, Capture paused, 7 Bytes, Macro: \"login\""
            << int(StatusColour::Macro);
    }
    {
        StatusLabelInputs in = serial9600();
        // A held macro loses its Macro colour as well as its label. flowCTS is not set, so the
        // port text names no flow control.
        in.portOpen = in.macroRunning = in.softwareFlow = in.haltedCTS = true;
        QTest::newRow("macro held by CTS") << in << "/dev/ttyUSB0 / 9600 8-N-1" << "Connected, Macro paused"
                                           << int(StatusColour::Normal);
    }
    {
        StatusLabelInputs in;
        in.isDevice = in.hasBaudRate = false;
        in.portName = "NULL";
        // An empty port list must not matter to a connection that is no device.
        in.portsEmpty = true;
        in.portOpen = true;
        QTest::newRow("NULL") << in << "NULL" << "Connected" << int(StatusColour::Normal);
    }
}

void tst_StatusLabelText::texts()
{
    QFETCH(StatusLabelInputs, in);
    // The locale is named so that the machine's own cannot change how numbers are written.
    const StatusLabelTexts out = buildStatusLabelTexts(in, QLocale(QLocale::English));
    QTEST(out.portText, "port");
    QTEST(out.connectionText, "connection");
    QTEST(int(out.connectionColour), "connectionColour");
    // No row sets breakSet, so the caption is the same for all of them.
    QCOMPARE(out.txCaption, QString("TX"));
}

void tst_StatusLabelText::portTooltipOfAListedPort()
{
    StatusLabelInputs in = serial9600();
    QCOMPARE(buildStatusLabelTexts(in).portTooltip, QString("Serial Port information unavailable"));
    // The last two fields are left empty and add no lines; the manufacturer set below adds its own
    // at the end.
    in.port = StatusPortInfo{"in0", "out0", 115200, 921600, {}, {}};
    QCOMPARE(buildStatusLabelTexts(in).portTooltip,
             QString("Input Driver Name: in0\nOutput Driver Name: out0\nRated Speed: 115200\nMaximum Speed: 921600"));
    in.port->manufacturer = "Acme";
    QVERIFY(buildStatusLabelTexts(in).portTooltip.endsWith("Maximum Speed: 921600\nManufacturer: Acme"));

    QCOMPARE(buildStatusLabelTexts(tcp("TCP:h:23")).portTooltip, QString("TCP Connection (CLIENT)"));
    QCOMPARE(buildStatusLabelTexts(tcp("TCPSERVER:1")).portTooltip, QString("TCP Connection (SERVER)"));
    QCOMPARE(buildStatusLabelTexts(tcp("TCP:h:-23")).portTooltip, QString("TCP Connection"));  // no side: invalid
    StatusLabelInputs null;
    null.isDevice = null.hasBaudRate = false;
    null.portName = "NULL";
    // NULL has no side either and gets the same plain text as the invalid name above.
    QCOMPARE(buildStatusLabelTexts(null).portTooltip, QString("TCP Connection"));
}

void tst_StatusLabelText::captureTooltipAndPauseLabel()
{
    StatusLabelInputs in = serial9600();
    StatusLabelTexts out = buildStatusLabelTexts(in);
    QVERIFY(out.captureTooltip.isEmpty());
    QVERIFY(out.pauseText.isEmpty());
    QCOMPARE(out.pauseColour, StatusColour::Normal);

    in.captureOpen = in.captureEnabled = true;
    in.captureFile = "/tmp/a/b.txt";
    // Pause and break are set together to show that each reaches its own label.
    in.paused = in.breakSet = true;
    out = buildStatusLabelTexts(in);
    QCOMPARE(out.captureTooltip, QString("/tmp/a/b.txt"));
    QVERIFY(!out.connectionText.contains("b.txt"));  // name shown only when asked
    QCOMPARE(out.pauseText, QString("Display Paused"));
    QCOMPARE(out.pauseColour, StatusColour::Alert);
    QCOMPARE(out.txCaption, QString("BRK"));
}

// The second argument picks the variant: with true, Alert and Macro are lightened and Normal is
// white, while Black stays black.
void tst_StatusLabelText::colours()
{
    QCOMPARE(statusColour(StatusColour::Alert, false), QColor(QRgb(0xFF0000)));
    QCOMPARE(statusColour(StatusColour::Alert, true), QColor(QRgb(0xFF7F7F)));
    QCOMPARE(statusColour(StatusColour::Macro, true), QColor(QRgb(0x7F7FFF)));
    QCOMPARE(statusColour(StatusColour::Normal, true), QColor(QRgb(0xFFFFFF)));
    QCOMPARE(statusColour(StatusColour::Black, true), QColor(QRgb(0x000000)));
}

// changed() compares with what it was last given and remembers the new state, so the first call
// reports a change and an identical one after it does not. Moving or removing a call alters what
// the later ones compare with.
void tst_StatusLabelText::memoTellsWhatChanged()
{
    StatusLabelMemo memo;
    StatusLabelInputs in = serial9600();
    QVERIFY(memo.changed(in, false));
    QVERIFY(!memo.changed(in, false));

    // Closed: the time of day is not shown, so it changes nothing.
    in.now = at(5);
    QVERIFY(!memo.changed(in, false));

    // Open with the timer: only a new whole second of the connection counts.
    in.portOpen = in.showTimer = true;
    QVERIFY(memo.changed(in, false));
    // 5.9 s after the connection began is still second 5, so nothing shown differs; at(6) starts
    // the next.
    in.now = QDateTime::fromMSecsSinceEpoch(at(5).toMSecsSinceEpoch() + 900, QTimeZone::utc());
    QVERIFY(!memo.changed(in, false));
    in.now = at(6);
    QVERIFY(memo.changed(in, false));

    in.bytesRX = 1;
    QVERIFY(memo.changed(in, false));
    // The inputs are the same as in the call before; only the second argument differs.
    QVERIFY(memo.changed(in, true));  // appearance
    in.port = StatusPortInfo{"in0", "out0", 0, 0, {}, {}};
    QVERIFY(memo.changed(in, true));
    QVERIFY(!memo.changed(in, true));
    // Forgetting makes the next call report a change even for inputs just seen.
    memo.forget();
    QVERIFY(memo.changed(in, true));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_StatusLabelText)
#include "tst_statuslabeltext.moc"
