// ForwardHold: the blocks another window forwarded to this one while this window's
// connection was still being opened for them (a TCP client connects in the background).
// They wait here, in the order they came, until the connect ends: then they are taken
// and delivered, or dropped when the connect failed. The hold is bounded: a block that
// would take it past the limit is refused and only counted, so a target that never
// connects cannot grow memory without end.
//
//   if (!hold.add(data, asReceived, asSent)) ...   // refused: counted in dropped()
//   for (const ForwardHold::Block& b : hold.take()) deliver(b);
#pragma once

#include <QByteArray>
#include <QList>

class ForwardHold {
public:
    static constexpr qsizetype kLimitBytes = 4 << 20;

    struct Block {
        QByteArray data;
        bool asReceived = false;  // the target takes it as received data
        bool asSent = false;      // the target sends it
    };

    // Appends a block; false (and counted as dropped) when it would pass the limit.
    bool add(const QByteArray& data, bool asReceived, bool asSent);
    bool isEmpty() const { return m_blocks.isEmpty() && m_dropped == 0; }
    qsizetype bytes() const { return m_bytes; }
    // Bytes refused since the hold was last taken or cleared.
    qint64 dropped() const { return m_dropped; }
    // The held blocks, oldest first; the hold is empty afterwards.
    QList<Block> take();
    void clear();

private:
    QList<Block> m_blocks;
    qsizetype m_bytes = 0;
    qint64 m_dropped = 0;
};
