// ScratchBytes: a byte buffer that a stream reuses from one piece to the next, so that a
// piece's text is made in memory already at hand instead of in a fresh block each time (the
// text of 1 KB of TABs is hundreds of KB). It is not part of the state it sits in: a copy
// starts empty, so the copies of a stream kept as restart points hold no memory; an assigned
// stream keeps its own. Past KeptBytes the memory goes back after use.
//
//   QByteArray& out = m_scratch.emptied();   // size 0, the memory of the last piece
//   ...fill out, consume it...
//   m_scratch.release();                     // gives a large block back
#pragma once

#include <QByteArray>

class ScratchBytes {
public:
    static constexpr qsizetype KeptBytes = 1 << 20;

    ScratchBytes() = default;
    ScratchBytes(const ScratchBytes&) {}
    ScratchBytes& operator=(const ScratchBytes&) { return *this; }

    QByteArray& bytes() { return m_bytes; }
    QByteArray& emptied()
    {
        m_bytes.truncate(0);
        return m_bytes;
    }
    void release()
    {
        if (m_bytes.capacity() > KeptBytes)
            m_bytes = QByteArray();
    }

private:
    QByteArray m_bytes;
};
