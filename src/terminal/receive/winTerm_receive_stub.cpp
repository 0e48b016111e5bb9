// Placeholder bodies of the terminal window's receive and display operations that the
// window's construction, controls and commands call, doing the least their callers rely
// on. The receive pipeline's own files replace this one.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"

#include <QPainter>

void winTerm::DoAppendCapture() {}
void winTerm::DoClear() {}
void winTerm::DoPauseDisplay(bool pause) { PauseDisplay(pause); }
void winTerm::DoRefresh() {}
void winTerm::DoStartCapture() {}
int winTerm::GetMaxNumHexChars() { return numHexChars; }
void winTerm::PauseCapture() {}
void winTerm::ResumeCapture() {}
void winTerm::StopCapture() {}

void winTerm::cvData_Paint(QWidget*, QPainter* g, const QRegion&)
{
    if (!pData.isNull())
        g->drawImage(0, 0, pData);
}

bool winTerm::listData_CellTextPaint(QTableWidget*, QPainter*, int, int, int, int) { return false; }
bool winTerm::listData_CellBackgroundPaint(QTableWidget*, QPainter*, int, int) { return false; }
bool winTerm::listData_CellClick(QTableWidget*, int, int, int, int) { return false; }
bool winTerm::listData_MouseDown(QTableWidget*, int, int) { return false; }
void winTerm::listData_MouseDrag(QTableWidget*, int, int) {}
void winTerm::listData_MouseUp(QTableWidget*, int, int) {}
bool winTerm::listData_MouseWheel(QTableWidget*, int, int, int, int) { return false; }
bool winTerm::txtDataWrap_MouseWheel(NewEditField*, int, int, int, int) { return false; }
bool winTerm::txtDataNoWrap_MouseWheel(NewEditField*, int, int, int, int) { return false; }
void winTerm::txtDataWrap_SelChange(NewEditField*) {}
void winTerm::txtDataNoWrap_SelChange(NewEditField*) {}
void winTerm::cvData_ScaleFactorChanged(QWidget*) {}

// The least the connection timer needs: take what the connection holds into the count and
// the receive buffer.
void winTerm::GetReceivedData(const QByteArray& injected)
{
    if (!PortOpen || !RXDataAvailable || WaitingForRemoteEcho || !tPort())
        return;
    RXDataAvailable = false;
    const QByteArray data = injected + tPort()->ReadAll();
    ByteCountRX += quint64(data.size());
    if (!RXBuffer)
        RXBuffer = std::make_unique<CircularStringBuffer>(RXBufferSize);
    RXBuffer->append(data);
}
void winTerm::ApplyKeywordFormatting() {}
void winTerm::DoPlayRXSound() {}
