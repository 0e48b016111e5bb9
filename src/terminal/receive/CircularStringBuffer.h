// CircularStringBuffer: the receive ring buffer of a terminal window. It keeps the newest
// bytes up to its capacity and counts the bytes it had to drop, so the views can shift
// their selection by that count (they read it and set it back to 0).
//
//   CircularStringBuffer buf(10000);
//   buf.append(chunk);              // oldest bytes go once the capacity is reached
//   QByteArray all = buf.data();    // oldest first
//   if (buf.overflowCount()) { ...; buf.resetOverflowCount(); }
#pragma once

#include <QByteArray>

class CircularStringBuffer {
public:
    explicit CircularStringBuffer(qsizetype capacity);

    qsizetype capacity() const { return m_capacity; }
    // Sets the capacity (at least 1), keeping the newest bytes. A size that cannot be
    // allocated leaves the old capacity; returns whether the new one took effect.
    bool setCapacity(qsizetype capacity);

    void append(const QByteArray& bytes);
    QByteArray data() const;
    qsizetype length() const { return m_data.size(); }
    void clear() { m_data.clear(); }

    // Bytes dropped from the front since the count was last reset.
    qint64 overflowCount() const { return m_overflow; }
    void resetOverflowCount() { m_overflow = 0; }

private:
    QByteArray m_data;
    qsizetype m_capacity = 1;
    qint64 m_overflow = 0;
};
