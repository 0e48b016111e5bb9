// The value rules of the small settings dialogs, as tables: the custom number a field hands
// back, TCP port names built from the dialog's fields and the fields shown for a name, and
// the protocol rows, modes and OK captions of the file-transfer dialog.
#include "TestRegistry.h"
#include "dialogs/SubDialogRules.h"

#include <QTest>
#include <limits>

// Calls the SubDialogRules functions straight from tables, without opening a dialog. Each _data
// method fills the rows for the slot of the same name, which fetches one row and compares the
// function's answer with it. The TCP and file-transfer slots also pass a result to the function
// that works the other way, so that the two directions stay in step. The class has no fields, so
// no row depends on another.
class tst_SubDialogRules : public QObject {
    Q_OBJECT
private slots:
    void customValue_data();
    void customValue();
    void tcpNameFromFields_data();
    void tcpNameFromFields();
    void tcpFieldsForAName_data();
    void tcpFieldsForAName();
    void fileXferRowsAndModes_data();
    void fileXferRowsAndModes();
    void fileXferCaption_data();
    void fileXferCaption();
};

// Text without a number gives 0, a fraction is cut toward zero (12.7 gives 12, -0.9 gives 0), and
// a number that does not fit an int gives the lowest int.
void tst_SubDialogRules::customValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    // Marks a number out of range. It has to differ from 0, which an empty field gives.
    const int none = std::numeric_limits<int>::min();
    QTest::newRow("typed 9600") << "9600" << 9600;
    QTest::newRow("leading zero") << "09600" << 9600;
    QTest::newRow("empty field") << "" << 0;
    QTest::newRow("pasted 12.7") << "12.7" << 12;
    QTest::newRow("pasted -5") << "-5" << -5;
    QTest::newRow("pasted -0.9 toward zero") << "-0.9" << 0;
    // No upper limit of a dialog applies at this level: 5000 passes through unchanged.
    QTest::newRow("pasted 5000 above the font limit") << "5000" << 5000;
    QTest::newRow("largest int") << "2147483647" << std::numeric_limits<int>::max();
    // 2147483647 is the largest int, so one more must give the mark and not wrap round to a
    // negative number.
    QTest::newRow("one above the int range") << "2147483648" << none;
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << none;
    QTest::newRow("far below") << "-99999999999999999999999" << none;
    QTest::newRow("letters") << "abc" << 0;
}

void tst_SubDialogRules::customValue()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(SubDialogRules::customValue(text), result);
}

// The port is cut to a whole number, loses its sign and is then checked: 2.9 gives 2, -80 gives
// 80, -0.5 gives 0 and is refused, -70000 gives 70000 and is refused.
void tst_SubDialogRules::tcpNameFromFields_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");  // what OK writes; "" when refused
    QTest::newRow("client, host trimmed") << false << "  10.0.0.5 " << "1025" << "TCP:10.0.0.5:1025";
    QTest::newRow("client, host name") << false << "example.test" << "23" << "TCP:example.test:23";
    QTest::newRow("client, empty host refused") << false << "" << "80" << "";
    // Colons separate the parts of a port name, so a client host that contains one is refused.
    QTest::newRow("client, IPv6 literal refused") << false << "fe80::1" << "23" << "";
    QTest::newRow("client, host with own port refused") << false << "10.0.0.5:23" << "23" << "";
    // The same host that a client is refused passes here, because a server name carries the port
    // alone.
    QTest::newRow("server ignores the host") << true << "fe80::1" << "5000" << "TCPSERVER:5000";
    QTest::newRow("server, empty port refused") << true << "" << "" << "";
    QTest::newRow("port 0 refused") << false << "h" << "0" << "";
    QTest::newRow("pasted 70000 refused") << false << "h" << "70000" << "";
    QTest::newRow("pasted -80 made 80") << true << "" << "-80" << "TCPSERVER:80";
    QTest::newRow("pasted 2.9 made 2") << false << "h" << "2.9" << "TCP:h:2";
    QTest::newRow("pasted -0.5 refused") << false << "h" << "-0.5" << "";
    QTest::newRow("pasted -70000 refused") << false << "h" << "-70000" << "";
    QTest::newRow("port with blanks") << false << "h" << " 23 " << "TCP:h:23";
    QTest::newRow("leading zeros dropped") << true << "" << "0080" << "TCPSERVER:80";
}

void tst_SubDialogRules::tcpNameFromFields()
{
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, name);
    // A refusal holds no value and becomes an empty string, which equals the "" in the table.
    QCOMPARE(SubDialogRules::acceptedTcpName(server, host, port).value_or(QString()), name);
    // Only the server flag is read back. A refused row has no name to read.
    if (!name.isEmpty())  // what is written reads back as written
        QCOMPARE(SubDialogRules::tcpFields(name).server, server);
}

void tst_SubDialogRules::tcpFieldsForAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    // A server name holds no host, so the address field gets the default while the port is taken
    // from the name.
    QTest::newRow("server keeps the default address") << "TCPSERVER:5000" << true << "127.0.0.1" << "5000";
    QTest::newRow("client") << "TCP:10.0.0.5:23" << false << "10.0.0.5" << "23";
    QTest::newRow("type word in any case") << "tcp:h:7" << false << "h" << "7";
    QTest::newRow("empty host: defaults") << "TCP::80" << false << "127.0.0.1" << "1025";
    QTest::newRow("negative port: defaults") << "TCP:h:-80" << false << "127.0.0.1" << "1025";
    QTest::newRow("serial device: defaults") << "/dev/ttyUSB0" << false << "127.0.0.1" << "1025";
    QTest::newRow("NULL: defaults") << "NULL" << false << "127.0.0.1" << "1025";
    QTest::newRow("empty: defaults") << "" << false << "127.0.0.1" << "1025";
    QTest::newRow("IPv6 name: defaults") << "TCP:fe80::1:23" << false << "127.0.0.1" << "1025";
}

void tst_SubDialogRules::tcpFieldsForAName()
{
    QFETCH(QString, name);
    QFETCH(bool, server);
    QFETCH(QString, address);
    QFETCH(QString, port);
    const SubDialogRules::TcpFields f = SubDialogRules::tcpFields(name);
    QCOMPARE(f.server, server);
    QCOMPARE(f.address, address);
    QCOMPARE(f.port, port);
}

// Modes count from 0 for Raw to 4 for YMODEM. Receiving offers no Raw row, so a row number and a
// mode are not the same thing there.
void tst_SubDialogRules::fileXferRowsAndModes_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QString>("preselected");  // the row text
    QTest::addColumn<int>("rowCount");
    const QString send = SubDialogRules::kSend, recv = SubDialogRules::kReceive;
    QTest::newRow("send raw") << send << 0 << "Raw" << 5;
    QTest::newRow("send YMODEM") << send << 4 << "YMODEM" << 5;
    // Mode 0 has no row when receiving, so the first one offered is preselected.
    QTest::newRow("receive after raw: XMODEM") << recv << 0 << "XMODEM" << 4;
    QTest::newRow("receive XMODEM-CRC") << recv << 2 << "XMODEM-CRC" << 4;
    QTest::newRow("receive YMODEM") << recv << 4 << "YMODEM" << 4;
    // A mode outside 0 to 4 preselects the first row: Raw for sending, XMODEM for receiving.
    QTest::newRow("send, mode out of range") << send << 9 << "Raw" << 5;
    QTest::newRow("receive, negative mode") << recv << -1 << "XMODEM" << 4;
    QTest::newRow("other task: all rows") << "PUT" << 3 << "XMODEM-1K" << 5;
}

void tst_SubDialogRules::fileXferRowsAndModes()
{
    QFETCH(QString, task);
    QFETCH(int, storedMode);
    QFETCH(QString, preselected);
    QFETCH(int, rowCount);
    using namespace SubDialogRules;
    const QStringList rows = fileXferRows(task);
    QCOMPARE(rows.size(), rowCount);
    const int row = fileXferRow(task, storedMode);
    // value() gives an empty string for a row out of range, so a wrong row fails the comparison
    // instead of stopping the program.
    QCOMPARE(rows.value(row), preselected);
    // Every row maps to the mode of its protocol, and back to itself.
    const QStringList all{"Raw", "XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"};
    // The index in the full list is the expected mode. If XMODEM-CRC is row 1 when receiving, that
    // row must give mode 2, and mode 2 must give row 1 again.
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(all.value(fileXferMode(task, r)), rows.at(r));
        QCOMPARE(fileXferRow(task, fileXferMode(task, r)), r);
    }
}

void tst_SubDialogRules::fileXferCaption_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    // Has to be the same text that fileXferCaption() passes in as the caption to fall back on.
    const QString kept = "kept";
    QTest::newRow("send raw") << "SEND" << 0 << "Select File...";
    QTest::newRow("send XMODEM-1K") << "SEND" << 3 << "Select File...";
    // Only sending by YMODEM offers several files; receiving by YMODEM has the same caption as the
    // other receiving row.
    QTest::newRow("send YMODEM") << "SEND" << 4 << "Select File(s)...";
    QTest::newRow("receive XMODEM") << "RECV" << 1 << "Select Destination...";
    QTest::newRow("receive YMODEM") << "RECV" << 4 << "Select Destination...";
    // An unknown task, or a mode outside 0 to 4, leaves the caption passed in as it is.
    QTest::newRow("send, no mode") << "SEND" << -1 << kept;
    QTest::newRow("receive, mode 5") << "RECV" << 5 << kept;
    QTest::newRow("other task") << "PUT" << 4 << kept;
}

void tst_SubDialogRules::fileXferCaption()
{
    QFETCH(QString, task);
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QCOMPARE(SubDialogRules::fileXferOkCaption(task, mode, "kept"), caption);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SubDialogRules)
#include "tst_SubDialogRules.moc"
