/*
 * Gathers bytes in one buffer and copies packets off its front, advancing a start offset instead
 * of shifting the rest each time.
 */
#include "remote/RemotePacketAssembler.h"

void RemotePacketAssembler::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_buffer.isEmpty())
        ++m_serial;
    m_buffer.append(bytes.data(), bytes.size());
}

std::optional<Remote_Packet> RemotePacketAssembler::takePacket()
{
    const qsizetype available = m_buffer.size() - m_start;
    if (available <= 0) {
        reset();
        return std::nullopt;
    }
    const char* p = m_buffer.constData() + m_start;
    if (p[0] != Remote_Packet::StartByte) {
        reset();
        // Set after reset(), which clears it.
        m_rejected = true;
        return std::nullopt;
    }
    if (available < 3)
        return std::nullopt;
    // Low byte first, header not counted: 0x2C 0x01 gives 300.
    const int n = quint8(p[1]) | (quint8(p[2]) << 8);
    if (available < n + Remote_Packet::HeaderSize)
        return std::nullopt;

    Remote_Packet packet{quint8(p[3])};
    packet.OPCode = quint8(p[4]);
    packet.TerminalID = quint8(p[5]);
    if (n > 0)
        packet.Data = QByteArray(p + Remote_Packet::HeaderSize, n);

    m_start += n + Remote_Packet::HeaderSize;
    // inPacket() looks at the buffer, not the offset, so used-up bytes must go.
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else {
        ++m_serial;  // what follows begins the next packet
        // Used bytes are cut only past 64 KiB, sparing a move per small packet; the packet holds
        // its own copy.
        if (m_start > 64 * 1024) {
            m_buffer.remove(0, m_start);
            m_start = 0;
        }
    }
    return packet;
}

void RemotePacketAssembler::reset()
{
    m_buffer.clear();
    m_start = 0;
    m_rejected = false;
}
