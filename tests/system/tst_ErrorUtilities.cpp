// Error texts of the socket, serial and transport tables, and their defaults.
#include "TestRegistry.h"
#include "system/ErrorUtilities.h"

#include <QTest>

// Checks the three code-to-text functions of ErrorUtilities in two ways. One table holds chosen
// codes with their exact texts, and its lookup column carries the function to call, so a single
// test body serves all three. A sweep over a range of transport codes then checks which of them
// have a text of their own and which fall to the default. A text added to the transport table
// therefore needs its code in the sweep's list as well.
class tst_ErrorUtilities : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void transportGapsFallToTheDefault();
};

using Lookup = QString (*)(qint64);
// Qt Test keeps column values by meta type, so the function pointer type has to be declared before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Lookup)

void tst_ErrorUtilities::texts_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    // Typed constants, because a value streamed into a row must have exactly the column's type.
    // The codes carry LL for the same reason: a plain 0 would be an int, not a qint64.
    const Lookup socket = ErrorUtilities::GetSocketError;
    const Lookup serial = ErrorUtilities::GetSerialError;
    const Lookup transport = ErrorUtilities::GetOTError;

    QTest::newRow("socket 0") << socket << 0LL << "No Error";
    QTest::newRow("socket 1") << socket << 1LL << "Download file could not be created";
    QTest::newRow("socket 22") << socket << 22LL << "Connection Refused";
    QTest::newRow("socket 64") << socket << 64LL << "Host is down";
    QTest::newRow("socket 100") << socket << 100LL << "Error opening Driver";
    QTest::newRow("socket 102") << socket << 102LL << "Connection closed remotely";
    // Tables do not share their meanings: 105 is a port in use here and "Device not assigned" in
    // the serial table.
    QTest::newRow("socket 105") << socket << 105LL << "Port already in use";
    QTest::newRow("socket 108") << socket << 108LL << "Out of memory";
    // 109 lies just past the last code listed here, and like -1 it gives the default text with the
    // number in it.
    QTest::newRow("socket 109") << socket << 109LL << "Network Error 109";
    QTest::newRow("socket -1") << socket << -1LL << "Network Error -1";

    QTest::newRow("serial 0") << serial << 0LL << "No Error";
    QTest::newRow("serial 2") << serial << 2LL << "Port Not Found";
    // Two codes may share a text: 2 and 101 here, 5 and 100 below.
    QTest::newRow("serial 101") << serial << 101LL << "Port Not Found";
    QTest::newRow("serial 5") << serial << 5LL << "Access Denied";
    QTest::newRow("serial 100") << serial << 100LL << "Access Denied";
    QTest::newRow("serial 25") << serial << 25LL << "Inappropriate ioctl for device";
    QTest::newRow("serial 55") << serial << 55LL << "Device no longer exists";
    QTest::newRow("serial 104") << serial << 104LL << "Framing Error";
    QTest::newRow("serial 105") << serial << 105LL << "Device not assigned";
    QTest::newRow("serial 995") << serial << 995LL << "Operation aborted";
    QTest::newRow("serial -99999") << serial << -99999LL << "Serial Port is NIL";
    QTest::newRow("serial 1") << serial << 1LL << "Error 1";
    QTest::newRow("serial -5") << serial << -5LL << "Error -5";

    QTest::newRow("OT 22") << transport << 22LL << "Connection Refused.";
    QTest::newRow("OT 64") << transport << 64LL << "Host is down.";
    QTest::newRow("OT 0") << transport << 0LL << "The function completed execution without error.";
    QTest::newRow("OT -3155") << transport << -3155LL << "The function was issued in the wrong sequence.";
    // "Unknown." is an entry of the table, not the default, which would read "OT Error -3251".
    QTest::newRow("OT -3251") << transport << -3251LL << "Unknown.";
    QTest::newRow("OT -3252") << transport << -3252LL << "Unknown.";
    QTest::newRow("OT -3255") << transport << -3255LL << "Reserved.";
    QTest::newRow("OT -3256") << transport << -3256LL << "Reserved.";
    QTest::newRow("OT -3258") << transport << -3258LL << "Unused error code.";
    QTest::newRow("OT -3259") << transport << -3259LL << "The requested operation timed out.";
    // -3157 is the single code between the runs -3180 to -3158 and -3156 to -3150.
    QTest::newRow("OT -3157 gap") << transport << -3157LL << "OT Error -3157";
    QTest::newRow("OT 1") << transport << 1LL << "OT Error 1";
}

void tst_ErrorUtilities::texts()
{
    QFETCH(Lookup, lookup);
    QFETCH(qint64, code);
    QFETCH(QString, text);
    QCOMPARE(lookup(code), text);
}

void tst_ErrorUtilities::transportGapsFallToTheDefault()
{
    // Every code of the table's ranges has its own text, every code of its gaps the default.
    QList<qint64> listed{22, 64, 0, -3201, -3204, -3205, -3208, -3210, -3211, -3215, -3216, -3221, -3234, -3263, -3264, -3269, -3270, -3271};
    for (qint64 c = -3156; c <= -3150; ++c) listed << c;
    for (qint64 c = -3180; c <= -3158; ++c) listed << c;
    for (qint64 c = -3260; c <= -3247; ++c) listed << c;
    for (qint64 c = -3285; c <= -3279; ++c) listed << c;
    // Guards the list itself against a slip: 18 single codes plus runs of 7, 23, 14 and 7 make 69.
    QCOMPARE(listed.size(), 69);
    // The sweep goes past both ends of the list, which spans -3285 to 64, so stray entries just
    // outside are caught too.
    for (qint64 c = -3300; c <= 100; ++c) {
        const QString text = ErrorUtilities::GetOTError(c);
        const QString fallback = QStringLiteral("OT Error ") + QString::number(c);
        // Checked first because an empty text differs from the default and would pass the next
        // check for a listed code.
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(c)));
        // The != works as an exclusive or: a code either gives the default or is listed, not both
        // and not neither. For -3157 the text is the default and the code is not listed, so it
        // passes; a listed code without a text would fail.
        QVERIFY2((text == fallback) != listed.contains(c), qPrintable(QString::number(c) + ": " + text));
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ErrorUtilities)
#include "tst_ErrorUtilities.moc"
