// The terminal window's heartbeat: the connection timer's tick (scroll bookkeeping, smart
// pause, then the connection's part: error processing, LEDs, receiving, status bar, line
// states; then transmit activity, redraw, transmit start) and the handlers of the
// connection's data and line events.
#include "terminal/window/winTerm.h"

#include "terminal/chartview/TerminalChart.h"
#include "terminal/transmit/TransmitState.h"
#include "prefs/AppPrefs.h"
#include "ui/Globals.h"
#include "connection/DataConnection.h"
#include "chart/Figure.h"
#include "controls/NewEditField.h"
#include "controls/ProgressWheel.h"
#include "terminal/transmit/TransmitThread.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

int scrollPosition(QAbstractScrollArea* area)
{
    return area ? area->verticalScrollBar()->value() : 0;
}

}  // namespace

bool winTerm::millisecondTimeStamps() const
{
    return (settings().RXDataTimeStamp && settings().RXDataTimeStampFormat == 2)
           || (settings().CaptureTimeStamp && CaptureEnabled && settings().CaptureTimeStampFormat == 2);
}

void winTerm::ConnectionTimer_Action(QTimer*)
{
    ConnectionTimerAction();
}

void winTerm::ConnectionTimerAction()
{
    // 1. Scroll position of the active view.
    switch (settings().ViewerMode) {
    case 0:
        CurScrollPos = scrollPosition(txtData);
        break;
    case 1:
        CurScrollPos = scrollPosition(listData());
        break;
    case 2:
        if (chart().state().GraphZoomLevelX > 1 && figScrollX()) {
            CurScrollPos = figScrollX()->value();
            LastScrollPos = figScrollX()->maximum() + 1;
        } else {
            CurScrollPos = LastScrollPos;
        }
        break;
    default:
        CurScrollPos = LastScrollPos;
    }

    // 2. Re-highlight keywords when the visible part of the text moved.
    if (settings().ViewerMode == 0 && settings().UseKeywordFormatting && CurScrollPos != PreviousScrollPos && txtData) {
        Globals::Freeze(txtData);
        ApplyKeywordFormatting();
        RefreshDisplay = true;
        PreviousScrollPos = CurScrollPos;
        txtData->verticalScrollBar()->setValue(CurScrollPos);
        Globals::UnFreeze(txtData);
    }

    // 3. Smart pause: scrolling away from the end pauses, scrolling back resumes.
    if (AppPrefs* app = AppPrefs::current(); app && app->Pref_SmartPause) {
        if (!PauseDisplay() && CurScrollPos < LastScrollPos - 1) {
            PauseDisplay(true);
            UpdatePauseButtons();
        } else if (PauseDisplay() && CurScrollPos >= LastScrollPos - 1 && CurScrollPos > 0) {
            PauseDisplay(false);
            UpdatePauseButtons();
            if (txtData && txtData->textCursor().hasSelection()) {
                QTextCursor c = txtData->textCursor();
                c.movePosition(QTextCursor::End);
                txtData->setTextCursor(c);
            }
        }
    }

    // 4.-8. The connection's share: errors, activity LEDs, receiving, status bar and line
    // states. An error's message may run an event loop in which the window goes.
    if (!m_connection->tick())
        return;

    // 9. Transmit activity.
    if (ProgressWheel* wheel = wheelStatus()) {
        const bool sending = txThread() && txThread()->isRunning();
        if (sending && !wheel->isVisible()) {
            wheel->setVisible(true);
            wheel->update();
        } else if (!sending && wheel->isVisible()) {
            wheel->setVisible(false);
            wheel->update();
        }
    }

    // 10. Redraw the active view when it changed.
    if (RefreshDisplay) {
        QWidget* view = nullptr;
        switch (settings().ViewerMode) {
        case 0: view = txtData; break;
        case 1: view = listData(); break;
        case 2: view = figData(); break;
        default: break;
        }
        if (view)
            view->update();
        RefreshDisplay = false;
    }

    // 11. Queued data starts the transmit task shortly after the tick.
    if (!transmitState().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, [this] { StartTXthread(); });
}

void winTerm::tPort_DataReceived(DataConnection* connection)
{
    if (settings().PlayRXsound && connection) {
        const qint64 n = connection->RXBytesAvailable();
        if ((RXDataAvailable && n > m_connection->LastByteCount) || (!RXDataAvailable && n > 0))
            DoPlayRXSound();
        m_connection->LastByteCount = n;
    }
    RXDataAvailable = true;
    if (!transmitState().WaitingForRemoteEcho && millisecondTimeStamps())
        QTimer::singleShot(10, this, [this] { GetReceivedData(QByteArray()); });
    noteArrival(connection);
}

void winTerm::tPort_LineStateChanged(DataConnection*)
{
    CheckLineStates(true);
}
