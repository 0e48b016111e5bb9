// Placeholder bodies of receive-pipeline operations that the send path calls (local echo,
// forwarding of sent data), doing the least the send path relies on. The receive
// pipeline's own files replace them.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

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
