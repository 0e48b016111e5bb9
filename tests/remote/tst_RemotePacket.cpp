// The remote-control packet on the wire, the codes the dispatchers treat apart from the command
// table and the assembly of packets from the bytes as they arrive, without sockets.
#include "TestRegistry.h"
#include "automation/ScriptCommands.h"
#include "remote/OPCodes.h"
#include "remote/RemotePacketAssembler.h"
#include "remote/Remote_Packet.h"
#include "remote/Remote_Socket.h"

#include <QTest>

namespace {

QByteArray packetBytes(quint8 id, quint8 op, quint8 terminal, const QByteArray& data = {})
{
    Remote_Packet p(id);
    p.OPCode = op;
    p.TerminalID = terminal;
    p.Data = data;
    return p.toWire();
}

} // namespace

class tst_RemotePacket : public QObject {
    Q_OBJECT
private slots:
    void wireForm_data();
    void wireForm();
    void oversizedDataIsCutToTheLengthField();
    void freshPacketIdsNeverReach255();
    void codeNames();
    void assembly_data();
    void assembly();
    void assemblyResumesAfterAReset();
    void socketErrorTexts();
};

void tst_RemotePacket::wireForm_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no payload") << packetBytes(9, 50, 3) << QByteArray::fromHex("1F0000093203");
    QTest::newRow("success reply to 7") << packetBytes(7, OPCodes::ACK_SUCCESS, 255) << QByteArray::fromHex("1F000007FFFF");
    const QByteArray payload(258, 'x');
    QTest::newRow("258 bytes") << packetBytes(1, 50, 0, payload).left(6) << QByteArray::fromHex("1F0201013200");
    QTest::newRow("0x1F and NUL carried") << packetBytes(2, 50, 0, QByteArray::fromHex("1F001F"))
                                          << QByteArray::fromHex("1F03000232001F001F");
}

void tst_RemotePacket::wireForm()
{
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, expected);
    QCOMPARE(wire.toHex(' '), expected.toHex(' '));
}

void tst_RemotePacket::oversizedDataIsCutToTheLengthField()
{
    Remote_Packet p(1);
    p.Data = QByteArray(70000, 'a');
    const QByteArray wire = p.toWire();
    QCOMPARE(wire.size(), 6 + 65535);
    QCOMPARE(wire.mid(1, 2), QByteArray::fromHex("FFFF"));
}

void tst_RemotePacket::freshPacketIdsNeverReach255()
{
    for (int i = 0; i < 2000; ++i) {
        const Remote_Packet p;
        QVERIFY(p.PacketID != 255);
        QCOMPARE(p.TerminalID, quint8(255));
        QCOMPARE(p.OPCode, quint8(0));
        QVERIFY(p.Data.isEmpty());
    }
    QCOMPARE(Remote_Packet(255).PacketID, quint8(255));
}

// The codes the dispatchers treat apart: the read commands' are the table's rows of those
// names; the socket's own and the replies are no command.
void tst_RemotePacket::codeNames()
{
    const std::pair<quint8, const char*> commands[] = {
        {OPCodes::OP_READ, "OP_READ"},           {OPCodes::OP_READ_ALL, "OP_READ_ALL"},
        {OPCodes::OP_READ_HEX, "OP_READ_HEX"},   {OPCodes::OP_READ_ALL_HEX, "OP_READ_ALL_HEX"},
        {OPCodes::OP_LOOK_AHEAD, "OP_LOOK_AHEAD"}, {OPCodes::OP_LOOK_AHEAD_HEX, "OP_LOOK_AHEAD_HEX"},
    };
    for (const auto& [code, name] : commands) {
        const ScriptCommand* c = ScriptCommands::byOpCode(code);
        QVERIFY2(c, name);
        QCOMPARE(QByteArray(c->opName), QByteArray(name));
    }
    for (quint8 own : {OPCodes::OP_PING, OPCodes::OP_LAST_SOCKET_ERROR, OPCodes::ACK_OFFLINE, OPCodes::ACK_TIMEOUT,
                       OPCodes::ACK_BAD_ARGUMENT, OPCodes::ACK_BAD_OPCODE, OPCodes::ACK_SUCCESS})
        QVERIFY2(!ScriptCommands::byOpCode(own), qPrintable(QString::number(own)));
}

// Pieces as they arrive; after each, the packets taken (as "id:op:term:datahex") and the state.
void tst_RemotePacket::assembly_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("packets");  // per piece, packets joined with ","
    QTest::addColumn<QList<int>>("states");

    const QByteArray write = packetBytes(5, 50, 3, "AT\r");
    QTest::newRow("three pieces") << QList<QByteArray>{write.left(2), write.mid(2, 4), write.mid(6)}
                                  << QStringList{"", "", "5:50:3:41540d"} << QList<int>{1, 1, 0};
    QTest::newRow("two in one read") << QList<QByteArray>{packetBytes(1, 0, 0) + packetBytes(2, 23, 0)}
                                     << QStringList{"1:0:0:,2:23:0:"} << QList<int>{0};
    QTest::newRow("one and a half, then the rest")
        << QList<QByteArray>{packetBytes(1, 0, 0) + write.left(4), write.mid(4)}
        << QStringList{"1:0:0:", "5:50:3:41540d"} << QList<int>{1, 0};
    QTest::newRow("wrong start byte dropped") << QList<QByteArray>{"\x20\x00\x00\x01\x00\x00", packetBytes(3, 0, 0)}
                                              << QStringList{"", "3:0:0:"} << QList<int>{0, 0};
    QTest::newRow("junk after a packet dropped") << QList<QByteArray>{packetBytes(1, 0, 0) + "junk" + packetBytes(2, 0, 0)}
                                                 << QStringList{"1:0:0:"} << QList<int>{0};
    QTest::newRow("empty payload") << QList<QByteArray>{packetBytes(4, 30, 255)} << QStringList{"4:30:255:"}
                                   << QList<int>{0};
    QTest::newRow("short header waits") << QList<QByteArray>{QByteArray("\x1F", 1)} << QStringList{""} << QList<int>{1};
}

void tst_RemotePacket::assembly()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, packets);
    QFETCH(QList<int>, states);
    RemotePacketAssembler a;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        a.append(pieces[i]);
        QStringList taken;
        while (auto p = a.takePacket())
            taken << QStringLiteral("%1:%2:%3:%4").arg(p->PacketID).arg(p->OPCode).arg(p->TerminalID).arg(QString::fromLatin1(p->Data.toHex()));
        QCOMPARE(taken.join(u','), packets[i]);
        QCOMPARE(a.State(), states[i]);
    }
}

void tst_RemotePacket::assemblyResumesAfterAReset()
{
    RemotePacketAssembler a;
    const quint64 before = a.packetSerial();
    a.append(packetBytes(1, 50, 0, "abc").left(4));
    QVERIFY(a.packetSerial() != before);
    QVERIFY(!a.takePacket());
    a.reset();
    QCOMPARE(a.State(), 0);
    a.append(packetBytes(2, 0, 0));
    const auto p = a.takePacket();
    QVERIFY(p);
    QCOMPARE(p->PacketID, quint8(2));
}

void tst_RemotePacket::socketErrorTexts()
{
    QCOMPARE(Remote_Socket::GetSocketError(0), QStringLiteral("No Error"));
    QCOMPARE(Remote_Socket::GetSocketError(102), QStringLiteral("Conn. closed remotely"));
    QCOMPARE(Remote_Socket::GetSocketError(105), QStringLiteral("Port already in use"));
    QCOMPARE(Remote_Socket::GetSocketError(107), QStringLiteral("Invalid Port"));
    QCOMPARE(Remote_Socket::GetSocketError(42), QStringLiteral("Unknown Network Error 42"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_RemotePacket)
#include "tst_RemotePacket.moc"
