/*
 * Keeps shared counts of held bytes, waiting commands and page places, while each ticket records
 * its own part so that release gives back exactly that. Releasing a page does not start the next
 * one: the caller must then ask nextTurn until it returns null.
 */
#include "remote/HTTPAdmission.h"

#include <algorithm>

HTTPAdmission::Refusal HTTPAdmission::hold(Ticket& ticket, qsizetype bytes)
{
    if (ticket.refusal != Refusal::None || bytes <= 0)
        return ticket.refusal;
    if (ticket.held + bytes > MaxRequestBytes)
        ticket.refusal = Refusal::TooLarge;
    else if (m_held + bytes > MaxHeldBytes)
        ticket.refusal = Refusal::Busy;
    if (ticket.refusal != Refusal::None) {
        // A refused request also gives back what it held before: 1,000,000 bytes plus 100,000 more
        // exceed the limit, and both are then uncounted.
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
        // A free place is not enough: while others queue, a newcomer joins behind them.
        if (m_pages < MaxPages && m_turns.empty()) {
            ++m_pages;
            ticket.page = true;
            return Start::Run;
        }
        if (m_turns.size() >= size_t(MaxTurns))
            return Start::Busy;
        ticket.turnWaiting = true;
        // The queue keeps the ticket's address, so the ticket must not move or die before release
        // or its turn.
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
    // Cleared so that a second release changes nothing.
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

int HTTPAdmission::connectionsFor(int openFiles)
{
    // 1024 descriptors give 512 connections, and 300 give the minimum of 64.
    return std::clamp(openFiles - ReservedFiles, 64, MaxConnections);
}
