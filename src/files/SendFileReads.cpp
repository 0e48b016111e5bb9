#include "files/SendFileReads.h"

#include "files/SendFileHeld.h"
#include "files/SendFileOpening.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

SendFileReads& SendFileReads::instance()
{
    // Never destroyed: its timer must not outlive the application's event dispatcher in a
    // destructor run at exit.
    static SendFileReads* const reads = new SendFileReads;
    return *reads;
}

SendFileReads::SendFileReads() : m_pass(new QTimer)
{
    // A timer's pass, so the event loop's other timers run between any two.
    m_pass->setSingleShot(true);
    m_pass->setInterval(0);
    QObject::connect(m_pass, &QTimer::timeout, [this] { pass(); });
}

void SendFileReads::add(SendFileReader* reader)
{
    reader->arrival = ++m_arrivals;
    m_readers.push_back(reader);
    if (!m_pass->isActive())
        m_pass->start();
}

void SendFileReads::remove(SendFileReader* reader)
{
    std::erase(m_readers, reader);
    std::erase(m_ready, reader);
}

void SendFileReads::ready(SendFileReader* reader)
{
    std::erase(m_readers, reader);
    m_ready.push_back(reader);
}

qint64 SendFileReads::roomFor(SendFileReader* reader)
{
    const SendFileOpening& opening = *reader->opening;
    if (!opening.reading())
        return 0;
    // A read may pass what it was asked for by less than one read, and fill a page.
    const qint64 margin = SendFileOpening::kReadBytes + SendFileBytes::kPage;
    for (;;) {
        if (sendFileBytesHeld() - opening.held() + opening.mostHeld() <= kMaxHeldSendFileBytes)
            return std::numeric_limits<qint64>::max();
        const qint64 room = kMaxHeldSendFileBytes - sendFileBytesHeld() - margin;
        if (room > 0)
            return room;
        // The reader that came last gives way first.
        SendFileReader* last = *std::max_element(m_readers.begin(), m_readers.end(),
                                                 [](const SendFileReader* a, const SendFileReader* b) {
                                                     return a->arrival < b->arrival;
                                                 });
        last->opening->refuse(SendFileRead::NoRoom);
        ready(last);
        if (last == reader)
            return -1;
    }
}

void SendFileReads::pass()
{
    for (SendFileReader* reader : std::deque<SendFileReader*>(m_readers))
        if (reader->stop && reader->stop()) {
            reader->stopped = true;
            ready(reader);
        }
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 budget = kPassBytes;
    while (!m_readers.empty() && budget > 0 && elapsed.elapsed() < kPassMs) {
        SendFileReader* reader = m_readers.front();
        const qint64 room = roomFor(reader);
        if (room < 0)
            continue;
        SendFileOpening& opening = *reader->opening;
        const qint64 before = opening.bytesRead();
        opening.readPiece(std::min(budget, room), std::max<qint64>(1, kPassMs - elapsed.elapsed()));
        budget -= opening.bytesRead() - before;
        if (opening.reading()) {
            m_readers.pop_front();
            m_readers.push_back(reader);
        } else {
            ready(reader);
        }
    }
    if (!m_readers.empty())
        m_pass->start();
    // Resumed one at a time, each taken off first: what a reader does next may run a nested
    // event loop, and so another pass.
    while (!m_ready.empty()) {
        SendFileReader* reader = m_ready.front();
        m_ready.pop_front();
        std::coroutine_handle<> waiting = std::exchange(reader->waiting, {});
        if (waiting)
            waiting.resume();
    }
}

SendFileReadTurn::SendFileReadTurn(SendFileOpening& opening, std::function<bool()> stop)
{
    m_reader.opening = &opening;
    m_reader.stop = std::move(stop);
}

SendFileReadTurn::~SendFileReadTurn()
{
    SendFileReads::instance().remove(&m_reader);
}

bool SendFileReadTurn::Awaiter::await_ready() const noexcept
{
    return !reader->opening->reading();
}

void SendFileReadTurn::Awaiter::await_suspend(std::coroutine_handle<> waiting)
{
    reader->waiting = waiting;
    SendFileReads::instance().add(reader);
}
