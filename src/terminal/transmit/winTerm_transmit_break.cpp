// Breaks, flush and reset. BreakIsSet is the window's own record of the break: while it is
// set the transmit task is held at its next wait and no new transmission starts. A timed
// break lasts at least 1.2 character times; its end comes from a timer, so the window never
// waits for it (a macro waits in its own task, see winTerm_transmit_macros.cpp).
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitThread.h"

#include <QTimer>
#include <cmath>

namespace {

const char* const kBreakTimerName = "breakTimer";

// The timer that ends a timed break; any other change of the break stops it.
QTimer* timedBreakEnd(winTerm* w, bool create)
{
    auto* timer = w->findChild<QTimer*>(QLatin1String(kBreakTimerName), Qt::FindDirectChildrenOnly);
    if (!timer && create) {
        timer = new QTimer(w);
        timer->setObjectName(QLatin1String(kBreakTimerName));
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, w, [w] { w->DoClearBreak(); });
    }
    return timer;
}

}  // namespace

void winTerm::DoSetBreak()
{
    if (QTimer* timer = timedBreakEnd(this, false))
        timer->stop();
    BreakIsSet = true;
    if (PortOpen)
        if (TransmitThread* tx = txThread())
            tx->Pause();
    if (DataConnection* port = tPort())
        port->SetBreak();
}

void winTerm::DoClearBreak()
{
    if (QTimer* timer = timedBreakEnd(this, false))
        timer->stop();
    BreakIsSet = false;
    if (DataConnection* port = tPort(); port && PortOpen)
        port->ClearBreak();
    if (TransmitThread* tx = txThread(); tx && tx->isPaused())
        tx->Resume();
}

void winTerm::SendBreak(double seconds)
{
    const double lengthUs = std::max(1.2 * SymbolTime(), seconds * 1e6);
    DoSetBreak();
    timedBreakEnd(this, true)->start(int(std::min(std::ceil(lengthUs / 1000.0), 2e9)));
}

void winTerm::DoToggleBreak()
{
    if (BreakIsSet)
        DoClearBreak();
    else
        DoSetBreak();
}

void winTerm::DoFlush()
{
    if (DataConnection* port = tPort())
        port->Flush();
}

void winTerm::DoReset()
{
    if (DataConnection* port = tPort())
        port->Reset();
}
