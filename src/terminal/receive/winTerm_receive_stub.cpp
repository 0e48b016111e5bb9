// Placeholder bodies of the terminal window's receive and display operations that the
// window's construction, controls and commands call, doing the least their callers rely
// on. The receive pipeline's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

#include "connection/DataConnection.h"

#include <QPainter>

QM_PENDING void winTerm::DoAppendCapture() {}
QM_PENDING void winTerm::DoClear() {}
QM_PENDING void winTerm::DoPauseDisplay(bool pause) { PauseDisplay(pause); }
QM_PENDING void winTerm::DoRefresh() {}
QM_PENDING void winTerm::SaveText(const QString&) {}
QM_PENDING void winTerm::DoStartCapture() {}
QM_PENDING int winTerm::GetMaxNumHexChars() { return numHexChars; }
QM_PENDING void winTerm::PauseCapture() {}
QM_PENDING void winTerm::ResumeCapture() {}
QM_PENDING void winTerm::StopCapture() {}

QM_PENDING void winTerm::cvData_Paint(QWidget*, QPainter* g, const QRegion&)
{
    if (!pData.isNull())
        g->drawImage(0, 0, pData);
}

QM_PENDING bool winTerm::listData_CellTextPaint(QTableWidget*, QPainter*, int, int, int, int) { return false; }
QM_PENDING bool winTerm::listData_CellBackgroundPaint(QTableWidget*, QPainter*, int, int) { return false; }
QM_PENDING bool winTerm::listData_CellClick(QTableWidget*, int, int, int, int) { return false; }
QM_PENDING bool winTerm::listData_MouseDown(QTableWidget*, int, int) { return false; }
QM_PENDING void winTerm::listData_MouseDrag(QTableWidget*, int, int) {}
QM_PENDING void winTerm::listData_MouseUp(QTableWidget*, int, int) {}
QM_PENDING bool winTerm::listData_MouseWheel(QTableWidget*, int, int, int, int) { return false; }
QM_PENDING bool winTerm::txtDataWrap_MouseWheel(NewEditField*, int, int, int, int) { return false; }
QM_PENDING bool winTerm::txtDataNoWrap_MouseWheel(NewEditField*, int, int, int, int) { return false; }
QM_PENDING void winTerm::txtDataWrap_SelChange(NewEditField*) {}
QM_PENDING void winTerm::txtDataNoWrap_SelChange(NewEditField*) {}
QM_PENDING void winTerm::cvData_ScaleFactorChanged(QWidget*) {}

// The least the connection timer needs: take what the connection holds into the count and
// the receive buffer. While a file transfer runs it alone reads the connection.
QM_PENDING void winTerm::GetReceivedData(const QByteArray& injected)
{
    if (FileXferRunning() || !PortOpen || !RXDataAvailable || WaitingForRemoteEcho || !tPort())
        return;
    RXDataAvailable = false;
    const QByteArray data = injected + tPort()->ReadAll();
    ByteCountRX += quint64(data.size());
    if (!RXBuffer)
        RXBuffer = std::make_unique<CircularStringBuffer>(RXBufferSize);
    RXBuffer->append(data);
}
QM_PENDING void winTerm::ApplyKeywordFormatting() {}
QM_PENDING void winTerm::DoPlayRXSound() {}

// The least the send path needs of local echo and forwarding of sent data.
QM_PENDING void winTerm::DoBell(const QByteArray&) {}
QM_PENDING void winTerm::DoRXDataTimeStamp(QByteArray&) {}
QM_PENDING void winTerm::DisplayData(const QByteArray&) {}
QM_PENDING void winTerm::AppendTextData(const QByteArray&) {}
QM_PENDING void winTerm::DoHomeDisplay() {}
QM_PENDING void winTerm::ForwardData(const QByteArray&, const QString&) {}
QM_PENDING void winTerm::ForwardTXData(const QByteArray& data) { ForwardData(data, QStringLiteral("T")); }

QM_PENDING void winTerm::DoEscClear(QByteArray& data, const QByteArray& clearSequence, bool)
{
    const qsizetype at = data.lastIndexOf(clearSequence);
    if (clearSequence.isEmpty() || at < 0)
        return;
    if (RXBuffer)
        RXBuffer->clear();
    LocalEchoIsActive = false;
    data = data.mid(at + clearSequence.size());
}
QM_PENDING void winTerm::Receive(const QByteArray&) {}
QM_PENDING bool winTerm::StartCapture(const QString&, bool) { return false; }
QM_PENDING void winTerm::DisplayPlain(const QByteArray&) {}
QM_PENDING void winTerm::DisplayHex(const QByteArray&) {}
QM_PENDING void winTerm::DisplayRaster(const QByteArray&) {}
