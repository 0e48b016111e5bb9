// RemotePacketAssembler: turns the bytes of a remote-control connection into packets. Bytes
// are appended as they arrive; takePacket() hands out one complete packet at a time, so
// bytes after a complete packet start the next one. Bytes that do not begin with the start
// byte 0x1F are dropped, up to the end of what has arrived, and rejected() tells so.
//
//   assembler.append(socket->readAll());
//   while (auto p = assembler.takePacket()) handle(*p);
//   if (assembler.inPacket()) ...   // a packet is partly there
#pragma once

#include "remote/Remote_Packet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class RemotePacketAssembler {
public:
    void append(QByteArrayView bytes);
    // The next complete packet, or none (nothing there, a partial packet, or dropped bytes).
    std::optional<Remote_Packet> takePacket();
    // Part of a packet is waiting for more bytes.
    bool inPacket() const { return !m_buffer.isEmpty(); }
    // 0 idle, 1 inside a packet.
    int State() const { return inPacket() ? 1 : 0; }
    qsizetype pendingBytes() const { return m_buffer.size() - m_start; }
    // Counts the packets begun: it changes whenever the waiting bytes start a new packet.
    quint64 packetSerial() const { return m_serial; }
    // The last takePacket() found bytes that are no packet where a packet should begin;
    // until reset().
    bool rejected() const { return m_rejected; }
    // Abandons the partial packet.
    void reset();

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;  // where the current packet begins in m_buffer
    quint64 m_serial = 0;
    bool m_rejected = false;
};
