// What the HTTP command server and its command handler hand each other: how a command runs,
// and its reply.
#pragma once

#include <QByteArray>

// A command's reply text; a handler that already cut it says how long the whole text was,
// and a read that took one page while more bytes wait says how many.
struct HTTPCommandReply {
    HTTPCommandReply(QByteArray text = {}, qint64 wholeSize = -1, qint64 waiting = -1)
        : text(std::move(text)), wholeSize(wholeSize), waiting(waiting)
    {
    }
    QByteArray text;
    qint64 wholeSize;
    qint64 waiting;
};

// How a command runs, for the server: Quick has a short reply and ends at once, or once the
// text it carries went through its window (bounded by the bytes the server holds); Waits may
// wait on the world (a connection, a file, the line); Page ends at once with a reply that may
// fill a page.
enum class HTTPCommandKind : quint8 { Quick, Waits, Page };
