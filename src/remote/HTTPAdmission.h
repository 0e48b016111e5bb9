// HTTPAdmission: the HTTP command server's one rule for what it takes on. Every connection is
// answered: with its page, with 4xx for a request the server will not read (400 malformed,
// 403 another site's, 405 neither GET nor POST, 408 not whole in its time, 413 too large,
// 414/431 a head too long, 501 a transfer coding not read), or with 503 "busy", decided
// before its command runs, so a command that runs is always answered and its page goes whole
// unless its client goes. Only a connection that sends nothing is closed unanswered.
//
// Descriptors (connectionsFor): every connection the server holds, from its accept to its
// close (being read, waiting for its command, its page going out, its end waiting for the
// client's), counts against one bound that leaves the rest of the program ReservedFiles.
//
// The bounds, each counting every request however its bytes are spread over its fields:
// - a head: MaxHeadBytes; one request's body: MaxRequestBytes (413, at once for a longer
//   announced length); a refused body is read and dropped up to MaxDroppedBytes, so its
//   client reads the refusal;
// - the heads and the bodies, as far as they came, of every request not yet answered:
//   MaxHeldBytes together (503);
// - commands that wait for the event loop (Connect, SendBreak, SendTextFile): MaxWaiting at
//   once (503);
// - commands whose reply fills a page (a read or a look-ahead of received data): MaxPages
//   run or go out at once, and MaxTurns more wait for their turn, in the order they came
//   (503 past them, BusyPageAnswerMs after the request came); a page's place goes to the
//   next one once its page has gone;
// - other commands are quick: run in the order they came, never refused but by the bytes
//   (Receive and DisplayAppend too: they wait only for their own text to go through the
//   window, as much as the bytes held allow).
// One instance lives on the server's thread and is asked only there.
//
//   HTTPAdmission::Ticket t;
//   if (admission.hold(t, bytes) != HTTPAdmission::Refusal::None) answer 413 or 503;
//   switch (admission.start(t, kind)) { case Start::Run: run; case Start::Wait: wait for nextTurn(); case Start::Busy: 503; }
//   admission.release(t);                       // answered, or the client gone
//   while (HTTPAdmission::Ticket* next = admission.nextTurn()) run(next->owner);
#pragma once

#include "remote/HTTPCommand.h"

#include <QtGlobal>
#include <list>

class HTTPAdmission {
public:
    static constexpr int MaxConnections = 4096;
    // Descriptors left to the rest of the program (its windows' ports, captures and files).
    static constexpr int ReservedFiles = 512;
    // A request not whole this long after its connect is answered 408, whatever the pace of
    // its bytes; so is one that sends nothing for IdleSeconds before it is whole. An answered
    // connection whose client takes none of its page for ReplyIdleSeconds is let go.
    static constexpr int RequestSeconds = 10;
    static constexpr int IdleSeconds = 5;
    static constexpr int ReplyIdleSeconds = 10;
    static constexpr qsizetype MaxHeadBytes = 28 * 1024;
    static constexpr qsizetype MaxRequestBytes = 1024 * 1024;
    static constexpr qint64 MaxDroppedBytes = 16 * 1024 * 1024;
    static constexpr qsizetype MaxHeldBytes = 32 * 1024 * 1024;
    static constexpr int MaxWaiting = 16;
    static constexpr int MaxPages = 16;
    static constexpr int MaxTurns = 256;
    // A page refused for want of a turn is answered 503 this long after its request came
    // whole: a crowd asking again at once is refused at a pace, not as fast as it asks.
    static constexpr int BusyPageAnswerMs = 5000;

    // The connections the server holds at most within `openFiles` descriptors.
    static int connectionsFor(int openFiles);

    enum class Refusal : quint8 { None, TooLarge, Busy };
    enum class Start : quint8 { Run, Wait, Busy };

    struct Ticket {
        void* owner = nullptr;  // the caller's, for nextTurn()
        qsizetype held = 0;
        Refusal refusal = Refusal::None;
        bool waits = false;    // holds one of MaxWaiting
        bool page = false;     // holds one of MaxPages
        bool turnWaiting = false;
        std::list<Ticket*>::iterator turn;
    };

    // Bytes of the request as they come: its head, then its body. Past a bound the request is
    // refused, for good: its bytes are not held.
    Refusal hold(Ticket& ticket, qsizetype bytes);
    // Whether the command may run now, must wait for its turn, or is refused.
    Start start(Ticket& ticket, HTTPCommandKind kind);
    // The request is answered, or its client went: what it held is free.
    void release(Ticket& ticket);
    // A page whose turn has come (it holds its place from now on); null when none.
    Ticket* nextTurn();

private:
    qsizetype m_held = 0;
    int m_waiting = 0;
    int m_pages = 0;
    std::list<Ticket*> m_turns;  // oldest first
};
