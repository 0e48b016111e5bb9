// Forwarding between terminal windows: what this window receives or sends goes on to the
// windows listed in ForwardTerminals (by title, without regard to case), which take it as
// received data, send it, or both. A chain of forwards that leads back to a window already
// in it stops there, so A -> B -> A neither recurses nor relays without end. A target whose
// connection forwarding is opening in the background (a TCP client) holds the blocks until
// the connect ends.
#include "terminal/window/winTerm.h"

#include "ui/WindowRegistry.h"

#include <QPointer>
#include <QTimer>

namespace {

// The windows whose ForwardData is running, innermost last (all on the GUI thread).
QList<const winTerm*>& forwardChain()
{
    static QList<const winTerm*> chain;
    return chain;
}

} // namespace

void winTerm::ForwardData(const QByteArray& data, const QString& direction)
{
    if (settings().ForwardTerminals.isEmpty() || data.isEmpty() || forwardChain().contains(this))
        return;
    forwardChain().append(this);
    struct ChainGuard {
        ~ChainGuard() { forwardChain().removeLast(); }
    } guard;

    QPointer<winTerm> self(this);
    const QStringList terminals = settings().ForwardTerminals;
    const QStringList sources = settings().ForwardSources;
    const QStringList destinations = settings().ForwardDestinations;
    QList<QPointer<winTerm>> windows;
    for (winTerm* w : WindowRegistry::openTerminals<winTerm>())
        windows << w;
    for (qsizetype i = 0; i < terminals.size(); ++i) {
        const QString source = sources.value(i);
        const QString destination = destinations.value(i);  // a missing entry forwards nothing
        if (!source.contains(direction, Qt::CaseInsensitive))
            continue;
        const bool asReceived = destination.contains(u'R', Qt::CaseInsensitive);
        const bool asSent = destination.contains(u'T', Qt::CaseInsensitive);
        if (!asReceived && !asSent)
            continue;
        for (const QPointer<winTerm>& target : std::as_const(windows)) {
            if (!target || target->WindowTitle().compare(terminals[i], Qt::CaseInsensitive) != 0)
                continue;
            const bool openIt = settings().OpenForwardPorts && !target->PortOpen;
            if (openIt && !target->ConnectPending()) {
                const bool wasScripted = target->ScriptIsRunning;
                target->ScriptIsRunning = true;
                target->DoConnect();  // may run the event loop while it connects
                if (target) {
                    target->ScriptIsRunning = wasScripted;
                    // A TCP client connects in the background: its failure is as quiet.
                    if (target->ConnectPending())
                        target->forwardConnectQuiet = true;
                }
                if (!self)
                    return;
            }
            if (target && openIt && target->ConnectPending()) {
                // Delivered in order when the connect ends (releaseForwardHold).
                target->forwardHold.add(data, asReceived, asSent);
                continue;
            }
            if (target && asReceived && target->PortOpen)
                target->Receive(data);
            if (target && asSent && target->PortOpen)
                target->Send(data, true, false, false, false);
            if (!self)
                return;
        }
    }
}

void winTerm::releaseForwardHold()
{
    if (forwardHold.isEmpty())
        return;
    const qint64 refused = forwardHold.dropped();
    const QList<ForwardHold::Block> blocks = forwardHold.take();
    const QString title = QStringLiteral("Quillmar - Error");
    if (!PortOpen) {
        qint64 bytes = refused;
        for (const ForwardHold::Block& b : blocks)
            bytes += b.data.size();
        LogError(title, QStringLiteral("Forwarded data dropped"),
                 QStringLiteral("%1 byte(s) forwarded to this window were dropped: its connection could not be "
                                "opened (%2).")
                     .arg(bytes)
                     .arg(LastConnectionErrorMessage));
        return;
    }
    QPointer<winTerm> self(this);
    if (refused > 0)
        LogError(title, QStringLiteral("Forwarded data dropped"),
                 QStringLiteral("%1 byte(s) forwarded to this window while its connection was being opened were "
                                "dropped: more than %2 bytes were waiting.")
                     .arg(refused)
                     .arg(ForwardHold::kLimitBytes));
    for (const ForwardHold::Block& b : blocks) {
        if (!self)
            return;
        if (b.asReceived && PortOpen)
            Receive(b.data);
        if (self && b.asSent && PortOpen)
            Send(b.data, true, false, false, false);
    }
}

void winTerm::ForwardTXData(const QByteArray& data)
{
    ForwardData(data, QStringLiteral("T"));
}
