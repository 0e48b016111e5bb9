// The window's receive pipeline (terminal/receive/), made with the parts it is wired to, and
// the connection timer's tick: the views' steps around the connection's, then the send
// path's.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/transmit/TransmitQueue.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "connection/transport/SerialBackend.h"
#include "controls/LED.h"
#include "controls/Resources.h"
#include "formats/TimeStamp.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/transmit/TransmitThread.h"

#include <QPointer>
#include <QTimer>

static_assert(ReceivePipeline::kReadAheadBytes == SerialBackend::kReadBufferBytes);
static_assert(ReceivePipeline::kMostHeldBytes >= SerialBackend::kReaderBufferBytes);

std::unique_ptr<ReceivePipeline> WinTermParts::receivePipeline(winTerm& w)
{
    // The views, the send path's loopback and the other readers of the line are wired as
    // they are made.
    return std::make_unique<ReceivePipeline>(w.settings(), AppPrefs::current(), *w.connectionPart(), w.capture(),
                                             w.forwarding());
}

// ---- the connection timer ----

void winTerm::connectionTimerTick()
{
    m_views->tick();
    // The connection's share: errors, activity LEDs, receiving, status bar and line states.
    // An error's message may run an event loop in which the window goes.
    if (!m_connection->tick())
        return;
    m_indicators->showTransmitting(m_txThread && m_txThread->isRunning());
    m_views->redrawIfChanged();
    // Queued data starts the transmit task shortly after the tick.
    if (!m_transmitQueue->state().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, [this] { m_transmitQueue->start(); });
}
