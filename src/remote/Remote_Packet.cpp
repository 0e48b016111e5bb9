/*
 * Fills in the header fields of a new packet and lays a packet out as the bytes that are sent.
 */
#include "remote/Remote_Packet.h"

#include <chrono>

Remote_Packet::Remote_Packet()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // The remainder comes round every 255 microseconds, so IDs repeat and two packets may share
    // one.
    PacketID = quint8(us % 255);
    Initialize();
}

Remote_Packet::Remote_Packet(quint8 id)
{
    PacketID = id;
    Initialize();
}

void Remote_Packet::Initialize()
{
    OPCode = 0;
    TerminalID = 255;
}

QByteArray Remote_Packet::toWire() const
{
    const qsizetype n = qMin<qsizetype>(Data.size(), MaxData);
    QByteArray out;
    out.reserve(HeaderSize + n);
    out.append(StartByte);
    // A payload of 300 bytes is 0x012C, sent as 2C, then 01.
    out.append(char(n & 0xFF));
    out.append(char((n >> 8) & 0xFF));
    out.append(char(PacketID));
    out.append(char(OPCode));
    out.append(char(TerminalID));
    out.append(Data.constData(), n);
    return out;
}
