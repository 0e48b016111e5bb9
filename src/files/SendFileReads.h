// The program's one scheduler of the reads of files without a true size (SendFileOpening.h),
// which openSendFile (SendFile.h) waits its turns in. Only SendFile.cpp uses it.
//
// SendFileReads takes those reads in turn: each pass of the event loop (a 0 ms timer's)
// reads at most kPassBytes or for kPassMs, whichever ends first, for all of them together,
// the reader whose turn it is first; a reader still reading goes to the back. Before each
// piece the memory the files hold together (sendFileBytesHeld) is checked against
// kMaxHeldSendFileBytes: a reader reads on as long as what the others hold leaves room for
// the most it may hold, else as far as there is room; when there is none the reader that
// came last gives way (NoRoom), its bytes freed at once, until the reader has room or was
// itself the last. At the start of each pass a reader whose `stop` says so ends (stopped)
// before anything more is read. A reader is resumed once its file is read, refused or
// stopped, after the pass, so what it does then (a message, a nested event loop) never runs
// inside the pass.
//
//   SendFileOpening opening(path, maxBytes, true);
//   SendFileReadTurn turn(opening, stop);
//   if (opening.reading() && !co_await turn) ... stopped
//   return sendFileOpened(opening);
#pragma once

#include <QtGlobal>
#include <coroutine>
#include <deque>
#include <functional>

class QTimer;
class SendFileOpening;

struct SendFileReader {
    SendFileOpening* opening = nullptr;
    std::function<bool()> stop;
    std::coroutine_handle<> waiting;
    quint64 arrival = 0;
    bool stopped = false;
};

class SendFileReads {
public:
    // What one pass of the event loop reads at most, for all readers together.
    static constexpr qint64 kPassBytes = 1024 * 1024;
    static constexpr qint64 kPassMs = 10;

    static SendFileReads& instance();

    // A reader waits its turns until its file is read; it may leave before (its frame gone).
    void add(SendFileReader* reader);
    void remove(SendFileReader* reader);

private:
    SendFileReads();
    void pass();
    // What `reader` may read now; -1 when it gave way for want of room (it is then ready).
    qint64 roomFor(SendFileReader* reader);
    void ready(SendFileReader* reader);

    QTimer* m_pass;
    std::deque<SendFileReader*> m_readers;  // in turn
    std::deque<SendFileReader*> m_ready;    // read, refused or stopped: to be resumed
    quint64 m_arrivals = 0;
};

// A reader's place with the scheduler, for as long as it lives; awaiting it waits for the end
// of the opening's read, false when it was stopped.
class SendFileReadTurn {
public:
    SendFileReadTurn(SendFileOpening& opening, std::function<bool()> stop);
    ~SendFileReadTurn();
    SendFileReadTurn(const SendFileReadTurn&) = delete;
    SendFileReadTurn& operator=(const SendFileReadTurn&) = delete;

    struct Awaiter {
        SendFileReader* reader;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        bool await_resume() const noexcept { return !reader->stopped; }
    };
    Awaiter operator co_await() { return Awaiter{&m_reader}; }

private:
    SendFileReader m_reader;
};
