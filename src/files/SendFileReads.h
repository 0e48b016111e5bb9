// How openSendFile (SendFile.h) opens a file, a step at a time, and the program's one
// scheduler of the reads of files without a true size. Only SendFile.cpp uses them.
//
// SendFileOpening, once made, has checked the file and read its first bytes; a file without
// a true size that holds more is then read on by readPiece() while reading() holds.
//
// SendFileReads takes those reads in turn: each pass of the event loop (a 0 ms timer's)
// reads at most kPassBytes or for kPassMs, whichever ends first, for all of them together,
// the reader whose turn it is first; a reader still reading goes to the back. Before each
// piece the memory the files hold together (sendFileBytesHeld) is checked against
// kMaxHeldSendFileBytes: a reader reads on as long as what the others hold leaves room for
// the most it may hold, else as far as there is room; when there is none the reader that
// came last gives way (NoRoom), its bytes freed at once, until the reader has room or was
// itself the last. A reader is
// resumed once its file is read, refused or stopped, after the pass, so what it does then
// (a message, a nested event loop) never runs inside the pass.
//
//   SendFileOpening opening(path, maxBytes, true);
//   SendFileReadTurn turn(opening, stop);
//   if (opening.reading() && !co_await turn) ... stopped
//   return opening.finish();
#pragma once

#include "files/SendFile.h"

#include <coroutine>
#include <deque>
#include <functional>

class QTimer;

class SendFileOpening {
public:
    // Every read asks for this many bytes: some files under /proc take only whole records.
    static constexpr qint64 kReadBytes = 64 * 1024;

    // `keep`: hold the bytes read, for a SendFile; without it only the outcome is made.
    SendFileOpening(const QString& path, qint64 maxBytes, bool keep);
    ~SendFileOpening();
    SendFileOpening(const SendFileOpening&) = delete;
    SendFileOpening& operator=(const SendFileOpening&) = delete;

    // A file without a true size has more to read.
    bool reading() const { return m_reading; }
    // Bytes read so far (also those past the limit, which are not kept).
    qint64 bytesRead() const { return m_read; }
    // What it holds of sendFileBytesHeld(), and the most it may come to hold.
    qint64 held() const { return m_content.held(); }
    qint64 mostHeld() const;
    // Reads on: `bytes` or more (less than kReadBytes more), or for `ms`, or to its end.
    void readPiece(qint64 bytes, qint64 ms);
    // Stops reading with `refusal` as the outcome; what was read is freed at once.
    void refuse(SendFileRead refusal);
    // The outcome, and the file on Ok when its bytes are kept. A file still being read is
    // taken as it stands when its bytes are not kept (its length is found when it is sent),
    // and is NotOpened when they are: it is never read to its end here.
    SendFileOpened finish();

private:
    void measured(qint64 size);
    void closeFd();

    QString m_path;
    qint64 m_maxBytes;
    bool m_keep;
    int m_fd = -1;
    struct stat m_st {};
    SendFileBytes m_content;
    qint64 m_size = 0;  // bytes of the file (those read, while reading)
    qint64 m_read = 0;
    SendFileRead m_result = SendFileRead::NotOpened;
    mode_t m_type = 0;
    bool m_reading = false;
    bool m_held = false;
};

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
        bool await_ready() const noexcept { return !reader->opening->reading(); }
        void await_suspend(std::coroutine_handle<> waiting);
        bool await_resume() const noexcept { return !reader->stopped; }
    };
    Awaiter operator co_await() { return Awaiter{&m_reader}; }

private:
    SendFileReader m_reader;
};
