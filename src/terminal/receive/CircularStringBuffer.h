// CircularStringBuffer: the receive ring buffer of a terminal window. A fixed block of
// `capacity` bytes keeps the newest bytes; appending never grows it and copies in at most
// two pieces. Every byte dropped from the front (by an append or by shrinking) is counted,
// so the views can move a remembered selection back by that count (they read it and set
// it back to 0). Received data, local echo and logged error lines all land here.
//
//   CircularStringBuffer buf(10000);
//   buf.append(chunk);              // oldest bytes go once the capacity is reached
//   QByteArray all = buf.data();    // oldest first
//   QByteArray some = buf.read(5);  // consumes the oldest 5 (fewer when fewer are held)
//   if (buf.overflowCount()) { ...; buf.resetOverflowCount(); }
//
// It takes no lock: only the GUI thread touches it. The serial reader's thread hands its
// bytes over through a queued call, and the transmit and macro tasks are coroutines on the
// GUI thread, which give way only at their awaits.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class CircularStringBuffer {
public:
    explicit CircularStringBuffer(qsizetype capacity);

    qsizetype capacity() const;
    // Sets the capacity (at least 1), keeping the newest bytes, which then start at the
    // block's first position. A size that cannot be allocated leaves the old capacity;
    // returns whether the new one took effect.
    bool setCapacity(qsizetype capacity);

    void append(QByteArrayView bytes);
    QByteArray data() const;
    // The held bytes of the stream range [from, from + count), oldest first: the part of it
    // the buffer still holds (none when the range lies outside).
    QByteArray copy(qint64 from, qint64 count) const;
    qsizetype length() const;
    // Tells buffers apart: no two buffers of a process share an id. A view that remembers
    // stream positions also remembers whose they are.
    quint64 id() const { return m_id; }
    // Position in the block of the oldest held byte, and of the next byte to be written.
    qsizetype dataOffset() const;
    qsizetype writeOffset() const;

    // Empties the buffer and sets the dropped-byte count to 0; the block keeps its size.
    void clear();
    // Removes and returns the oldest `count` bytes: all held bytes when fewer are held,
    // nothing for a count below 1.
    QByteArray read(qint64 count);
    // Everything held, oldest first; empties the buffer and the dropped-byte count.
    QByteArray readAll();

    // Positions in the stream of all bytes ever appended: the held bytes are the stream's
    // bytes [startPosition, endPosition). Views use them to tell what changed since they
    // last drew.
    qint64 endPosition() const;
    qint64 startPosition() const;

    // Bytes dropped from the front since the count was last reset.
    qint64 overflowCount() const;
    void setOverflowCount(qint64 count);
    void resetOverflowCount() { setOverflowCount(0); }

private:
    QByteArray copyHeld() const;
    QByteArray takeFront(qsizetype count);

    QByteArray m_block;
    qsizetype m_offset = 0;
    qsizetype m_length = 0;
    qint64 m_overflow = 0;
    qint64 m_end = 0;
    quint64 m_id = 0;
};
