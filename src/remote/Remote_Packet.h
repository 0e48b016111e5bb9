// Remote_Packet: one packet of the remote-control protocol, as it travels and in memory.
// On the wire a packet is 0x1F, the payload length N (16 bits, low byte first), PacketID,
// OPCode, TerminalID and N payload bytes: no terminator, checksum or escaping.
//
//   Remote_Packet reply(request.PacketID);        // OPCode 0, TerminalID 255, no data
//   reply.OPCode = OPCodes::ACK_SUCCESS;
//   socket.write(reply.toWire());
#pragma once

#include <QByteArray>
#include <QtGlobal>

class Remote_Packet {
public:
    static constexpr char StartByte = 0x1F;
    static constexpr int HeaderSize = 6;
    static constexpr int MaxData = 0xFFFF;

    // A fresh PacketID from the microsecond counter, modulo 255 (never 255).
    Remote_Packet();
    explicit Remote_Packet(quint8 id);

    QByteArray Data;
    quint8 OPCode = 0;
    quint8 PacketID = 0;
    quint8 TerminalID = 255;

    // The frame. Data beyond MaxData bytes is cut off: the length field cannot tell more.
    QByteArray toWire() const;

    friend bool operator==(const Remote_Packet&, const Remote_Packet&) = default;

private:
    void Initialize();
};
