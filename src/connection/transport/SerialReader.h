// SerialReader: reads an open serial device on a thread of its own, so that bytes keep
// flowing from the driver while the GUI thread is busy elsewhere (a pty holds only a few KB:
// every pause of the reader stops the sender). It holds at most `limit` bytes and stops
// reading while that is full; what it holds is a queue of blocks of at most kBlockBytes, so
// that a take from its front and a read appended at its end cost what they move, however
// much is held (one buffer moved its whole content up at every refill: megabytes under the
// lock the owner's thread waits on, for each piece taken); `arrived` is called from the reader's thread
// when the buffer gets bytes and no call is outstanding (the owner answers with
// acknowledge(), so a burst costs one call per pass of the owner's event loop), and once
// when the line is lost (hung up or a failed read), after the bytes that came before.
// The owner keeps the descriptor open until the reader is destroyed, which stops and joins
// the thread. The thread's blocks come from an arena of its own, which it marks, so that the
// heap's policy can give that arena's free memory back once the reading is over
// (SteadyHeap.h). The thread runs a little nicer than its owner's (kNicerBy), so that many
// readers busy at once leave the processor to the owner's event loop first.
//
// In direct mode (setDirect) the thread leaves the device alone and the owner reads it on
// its own thread with readNow() whenever the device is readable, into the same buffer: for
// a stop-and-wait protocol, whose every answer waits on the peer, the hand-over between the
// threads would add a wake-up to every exchange. `arrived` is not called for those reads.
#pragma once

#include "platform/SteadyHeap.h"

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class SerialReader {
public:
    SerialReader(int fd, qint64 limit, std::function<void()> arrived);
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

    // False when the thread could not start (then nothing is read).
    bool isRunning() const { return m_thread.joinable(); }

    // The most a block of the queue holds.
    static constexpr qsizetype kBlockBytes = 64 * 1024;
    // The reader's thread runs this much nicer than the thread that made it.
    static constexpr int kNicerBy = 5;

    qint64 available() const;
    // At most count bytes, oldest first; taking a whole first block hands it over (no copy).
    QByteArray take(qint64 count);
    QByteArray peek(qint64 count) const;
    // The owner has seen the last call; the next arrival calls again.
    void acknowledge();
    // The line was lost; true once, on the first ask after the loss.
    bool takeLoss();

    void setDirect(bool on);
    enum class Read { Nothing, Data, Full, Lost };
    // Direct mode: one read of what the driver holds (revents as poll gave them for the
    // device). Full: the buffer has no room (read again after a take); Lost: the line is gone.
    Read readNow(short revents);

private:
    void run();
    void wake();
    // One read into the buffer; from the thread only while not direct.
    Read readOnce(short revents, bool fromThread);
    // The oldest n bytes held (n <= m_held) copied to `to`; dropped. Under m_mutex.
    void copyFront(char* to, qint64 n) const;
    void dropFront(qint64 n);

    const int m_fd;
    const qint64 m_limit;
    const std::function<void()> m_arrived;
    int m_wakeFd = -1;  // eventfd: stop, or room in the buffer again
    std::mutex m_readMutex;  // one reader of the device at a time, and of m_scratch
    std::unique_ptr<char[]> m_scratch;
    mutable std::mutex m_mutex;
    std::deque<QByteArray> m_blocks;  // what is held, oldest first
    qsizetype m_frontAt = 0;          // the first block's bytes before this were taken
    qint64 m_held = 0;
    bool m_called = false;  // an arrived() call not yet acknowledged
    bool m_lost = false;
    bool m_lossTaken = false;
    bool m_stop = false;
    bool m_direct = false;
    // The thread's arena, marked so its free memory can go back (useSteadyHeap).
    SteadyHeapMark m_heapMark{nullptr};
    std::thread m_thread;
};
