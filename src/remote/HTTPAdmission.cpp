#include "remote/HTTPAdmission.h"

#include <algorithm>
#include <poll.h>

HTTPAdmission::Refusal HTTPAdmission::hold(Ticket& ticket, qsizetype bytes)
{
    if (ticket.refusal != Refusal::None || bytes <= 0)
        return ticket.refusal;
    if (ticket.held + bytes > MaxRequestBytes)
        ticket.refusal = Refusal::TooLarge;
    else if (m_held + bytes > MaxHeldBytes)
        ticket.refusal = Refusal::Busy;
    if (ticket.refusal != Refusal::None) {
        m_held -= ticket.held;
        ticket.held = 0;
        return ticket.refusal;
    }
    ticket.held += bytes;
    m_held += bytes;
    return Refusal::None;
}

HTTPAdmission::Start HTTPAdmission::start(Ticket& ticket, HTTPCommandKind kind)
{
    switch (kind) {
    case HTTPCommandKind::Quick: return Start::Run;
    case HTTPCommandKind::Waits:
        if (m_waiting >= MaxWaiting)
            return Start::Busy;
        ++m_waiting;
        ticket.waits = true;
        return Start::Run;
    case HTTPCommandKind::Page:
        if (m_pages < MaxPages && m_turns.empty()) {
            ++m_pages;
            ticket.page = true;
            return Start::Run;
        }
        if (m_turns.size() >= size_t(MaxTurns))
            return Start::Busy;
        ticket.turnWaiting = true;
        ticket.turn = m_turns.insert(m_turns.end(), &ticket);
        return Start::Wait;
    }
    return Start::Busy;
}

void HTTPAdmission::release(Ticket& ticket)
{
    m_held -= ticket.held;
    ticket.held = 0;
    if (ticket.waits)
        --m_waiting;
    if (ticket.page)
        --m_pages;
    if (ticket.turnWaiting)
        m_turns.erase(ticket.turn);
    ticket.waits = ticket.page = ticket.turnWaiting = false;
}

HTTPAdmission::Ticket* HTTPAdmission::nextTurn()
{
    if (m_turns.empty() || m_pages >= MaxPages)
        return nullptr;
    Ticket* next = m_turns.front();
    m_turns.pop_front();
    next->turnWaiting = false;
    next->page = true;
    ++m_pages;
    return next;
}

bool HTTPAdmission::clientGone(int fd)
{
    if (fd < 0)
        return false;
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLERR | POLLHUP | POLLNVAL));
}

HTTPAdmission::Limits HTTPAdmission::limitsFor(int openFiles)
{
    const int room = std::max(0, openFiles - ReservedFiles) / 2;
    return {std::clamp(room, 64, MaxConnections), std::clamp(room, 64, MaxLingering)};
}

namespace {

QByteArrayView admissionTrimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.chop(1);
    return v;
}

bool admissionDigits(QByteArrayView v)
{
    return !v.isEmpty() && v.size() <= 18 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

HTTPAdmission::Head HTTPAdmission::checkHead(QByteArrayView bytes)
{
    Head head;
    // The blank line ends the head; a bare LF ends a line as CR LF does.
    qsizetype end = -1;
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1)) {
        const qsizetype next = at + 1 < bytes.size() && bytes[at + 1] == '\r' ? at + 2 : at + 1;
        if (next < bytes.size() && bytes[next] == '\n') {
            end = next + 1;
            break;
        }
    }
    if (end < 0 || end > MaxHeadBytes) {
        if (bytes.size() >= MaxHeadBytes || end > MaxHeadBytes) {
            const qsizetype firstLine = bytes.indexOf('\n');
            head.status = firstLine < 0 || firstLine >= MaxHeadBytes ? 414 : 431;
            head.size = std::min(bytes.size(), MaxHeadBytes);
        }
        return head;
    }
    head.size = end;
    qint64 length = -1;
    bool chunked = false;
    const QByteArrayView lines = bytes.first(end);
    for (qsizetype at = lines.indexOf('\n') + 1; at < end;) {
        qsizetype next = lines.indexOf('\n', at);
        if (next < 0)
            next = end;
        const QByteArrayView line = lines.sliced(at, next - at);
        at = next + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = admissionTrimmed(line.first(colon));
        const QByteArrayView value = admissionTrimmed(line.sliced(colon + 1));
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // One length, in digits alone, however many lines say it.
            if (!admissionDigits(value)) {
                head.status = 400;
                return head;
            }
            const qint64 n = value.toLongLong();
            if (length >= 0 && n != length) {
                head.status = 400;
                return head;
            }
            length = n;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            if (value.compare("chunked", Qt::CaseInsensitive) != 0 || chunked) {
                head.status = 501;
                return head;
            }
            chunked = true;
        }
    }
    if (chunked && length >= 0)
        head.status = 400;  // which of the two ends the body is not for the server to guess
    head.bodyBytes = std::max<qint64>(0, length);
    return head;
}
