// HTTPAdmission: the HTTP command server's one rule for what it takes on. Every connection is
// answered: with its page, with 4xx for a request the server will not read (413 too large,
// 403 another site's, 405 neither GET nor POST), or with 503 "busy", decided before its
// command runs, so a command that runs is always answered and its page goes whole unless its
// client goes. Only a connection whose request is not whole RequestSeconds after its connect,
// or that sends nothing for IdleSeconds before its request is whole, is closed unanswered.
//
// Connections (limitsFor): at most `connections` open at once, so many as the open-file limit
// leaves room for, each with a descriptor for its end waiting for the client's; one more is
// answered 503 at once, without being read. A head is taken whole before the request is read
// (checkHead): at most MaxHeadBytes (431; 414 for a request line that long), Content-Length
// digits alone and one value (400), no transfer coding but chunked (501).
//
// The bounds, each counting every request however its bytes are spread over its fields:
// - one request's body: MaxRequestBytes (413, at once for a longer announced length);
// - the heads and the bodies, as far as they came, of every request not yet answered:
//   MaxHeldBytes together (503);
// - a refused body is read and dropped up to MaxDroppedBytes, so its client reads the refusal.
// - commands that wait for the event loop (Connect, SendBreak, SendTextFile): MaxWaiting at
//   once (503);
// - commands whose reply fills a page (a read or a look-ahead of received data): MaxPages
//   run or go out at once, and MaxTurns more wait for their turn, in the order they came
//   (503 past them, BusyPageAnswerMs after the request came); a page's place goes to the
//   next one once its page has gone;
// - other commands are quick: run in the order they came, never refused but by the bytes
//   (Receive and DisplayAppend too: they wait only for their own text to go through the
//   window, as much as the bytes held allow);
// - a command whose client has gone by its turn does not run (clientGone).
// One instance lives on the server's thread and is asked only there.
//
//   HTTPAdmission::Ticket t;
//   if (admission.hold(t, body.size()) != HTTPAdmission::Refusal::None) answer 413 or 503;
//   switch (admission.start(t, kind)) { case Start::Run: run; case Start::Wait: wait for nextTurn(); case Start::Busy: 503; }
//   admission.release(t);                       // answered, or the client gone
//   while (HTTPAdmission::Ticket* next = admission.nextTurn()) run(next->owner);
//   if (HTTPAdmission::clientGone(fd)) drop the command instead of running it;
#pragma once

#include "remote/HTTPCommand.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <list>

class HTTPAdmission {
public:
    static constexpr int MaxConnections = 4096;
    static constexpr int MaxLingering = MaxConnections;
    // Descriptors left to the rest of the program.
    static constexpr int ReservedFiles = 512;
    // A request not whole this long after its connect is closed, whatever the pace of its bytes.
    static constexpr int RequestSeconds = 10;
    // Seconds without a byte before a connection without a whole request is closed, and one
    // whose client takes none of its page.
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

    struct Limits {
        int connections = 0;  // open at once, from the connect until the library closes one
        int lingering = 0;    // answered, waiting for their clients' end
    };
    // Within `openFiles` descriptors, each connection and each waiting one taking one.
    static Limits limitsFor(int openFiles);

    // A request's head as far as it came: whole once `size` (its bytes, the blank line
    // included) is set; `status` the code it is refused with, or 0.
    struct Head {
        qsizetype size = 0;
        int status = 0;
        qint64 bodyBytes = 0;  // announced
    };
    static Head checkHead(QByteArrayView bytes);

    enum class Refusal : quint8 { None, TooLarge, Busy };
    // An announced body length: refused at once when it is over MaxRequestBytes.
    static Refusal announced(qint64 bytes) { return bytes > MaxRequestBytes ? Refusal::TooLarge : Refusal::None; }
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

    // Whether the client of a connection that waits for its command's turn has gone: reset,
    // or closed (its end of the connection shut; a client that shuts only its sending side
    // counts as gone too). Its command does not run. Any thread that holds the connection.
    static bool clientGone(int fd);

private:
    qsizetype m_held = 0;
    int m_waiting = 0;
    int m_pages = 0;
    std::list<Ticket*> m_turns;  // oldest first
};
