// Breaks, flush and reset. The break itself is the transmit queue's: while BreakIsSet holds
// the transmit task is held at its next wait and no new transmission starts. A timed break
// lasts at least 1.2 character times; its end comes from a timer, so the window never waits
// for it (a macro waits in its own task, see winTerm_transmit_macros.cpp).
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitQueue.h"

void winTerm::DoSetBreak()
{
    transmitQueue()->setBreak();
}

void winTerm::DoClearBreak()
{
    transmitQueue()->clearBreak();
}

void winTerm::SendBreak(double seconds)
{
    transmitQueue()->sendBreak(seconds);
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
