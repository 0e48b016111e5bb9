// Waits on a terminal window's work by what shows of it (see TestProgress.h): the bytes it
// took in (its count, its receive buffer's end) and the display turns taken, one by each
// display update and each slice of a view converting its buffer in the background. A flood
// taken in, a view catching up or converting again fails only once none of them moves, with
// a warning that says how far the window got; so does its file transfer.
//
//   peer->send(flood);
//   QVERIFY(WindowProgress::tookIn(w, flood.size()));
//   QVERIFY(WindowProgress::until(w, [&] { return !view.rebuilding(); }, "the rebuild"));
#pragma once

#include "TestProgress.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTurns.h"

#include <QDebug>
#include <QtGlobal>
#include <memory>
#include <tuple>

namespace WindowProgress {

// Bytes counted, the buffer's end (-1: no buffer yet), when the next display turn is free.
using Work = std::tuple<quint64, qint64, qint64>;

inline Work work(TerminalControl* t)
{
    const CircularStringBuffer* buffer = t->receiveBuffer();
    return {TestTerminal::connection(t).ByteCountRX, buffer ? buffer->endPosition() : -1,
            DisplayTurns::shared().nextFreeUs()};
}

// Until done() holds; false once the window's work stood still for kProgressStallMs.
template <class Done>
bool until(TerminalControl* t, Done done, const char* what)
{
    Work reached;
    if (waitOnProgress(done, [t] { return work(t); }, kProgressStallMs, &reached))
        return true;
    qWarning("%s: nothing moved for %d s; the window took in %llu bytes, its buffer ends at %lld", what,
             kProgressStallMs / 1000, static_cast<unsigned long long>(std::get<0>(reached)),
             static_cast<long long>(std::get<1>(reached)));
    return false;
}

// Until the window has counted `bytes` received in all.
inline bool tookIn(TerminalControl* t, quint64 bytes)
{
    return until(t, [&] { return TestTerminal::connection(t).ByteCountRX == bytes; },
                 qPrintable(QStringLiteral("taking in %1 bytes").arg(bytes)));
}

// Until its receive buffer ends at `end` (all of it through the receive path).
inline bool buffered(TerminalControl* t, qint64 end)
{
    return until(t, [&] { return t->receiveBuffer() && t->receiveBuffer()->endPosition() == end; },
                 qPrintable(QStringLiteral("buffering %1 bytes").arg(end)));
}

// Until done() holds while the window's file transfer moves: bytes cross the line, or it
// logs (each retry of its own time-outs too). On a stall the warning holds its log's end.
template <class Done>
bool transferUntil(TerminalControl* t, Done done)
{
    const std::shared_ptr<multiModem> xm = TestTerminal::fileTransfer(t)->state().xm;
    if (!xm)
        return false;
    const TerminalConnection& c = TestTerminal::connection(t);
    if (waitOnProgress(done, [&] { return std::make_tuple(c.ByteCountTX, c.ByteCountRX, xm->Log.size()); }))
        return true;
    qWarning().noquote() << "the transfer stood still:" << xm->Log.join(QLatin1Char('\n')).right(2000);
    return false;
}

}  // namespace WindowProgress
