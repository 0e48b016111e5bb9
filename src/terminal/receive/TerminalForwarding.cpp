/*
 * Passes a block of one window's traffic to the windows named in its settings, opening closed
 * targets on request. forward() delivers at once to an open port and puts the block in the
 * target's hold while that target is still connecting; releaseHold() later empties the hold on the
 * target's side. Connecting and delivering can run code that deletes windows, so both methods
 * watch their own object through a QPointer and stop once it is gone.
 */
#include "terminal/receive/TerminalForwarding.h"

#include "terminal/settings/ForwardSettings.h"

#include <QPointer>

namespace {

// The parts whose forward is running, innermost last (all on the GUI thread).
QList<const TerminalForwarding*>& forwardChain()
{
    // The pointers are only compared, never dereferenced, so an entry may outlive its object until
    // its guard removes it.
    static QList<const TerminalForwarding*> chain;
    return chain;
}

}  // namespace

TerminalForwarding::TerminalForwarding(std::unique_ptr<ForwardHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
}

TerminalForwarding::~TerminalForwarding() = default;

void TerminalForwarding::forward(const QByteArray& data, const QString& direction)
{
    const ForwardSettings& s = m_host->forwardSettings();
    // A part already in the chain returns here, which ends a loop such as A -> B -> A when the
    // data comes back to A.
    if (s.ForwardTerminals.isEmpty() || data.isEmpty() || forwardChain().contains(this))
        return;
    forwardChain().append(this);
    // Runs on every return below and touches only the static list, so it also works after this
    // object was deleted. Nested forwards end in reverse order, so the last entry is the one added
    // here.
    struct ChainGuard {
        ~ChainGuard() { forwardChain().removeLast(); }
    } guard;

    QPointer<TerminalForwarding> self(this);
    // Copies: a nested event loop may change the settings or close windows.
    const QStringList terminals = s.ForwardTerminals;
    // The three lists are read in parallel: entry i of each describes one rule.
    const QStringList sources = s.ForwardSources;
    const QStringList destinations = s.ForwardDestinations;
    // Taken once: a window closed during the loop turns null here, and one opened meanwhile gets
    // nothing of this block.
    QList<QPointer<TerminalForwarding>> windows;
    for (TerminalForwarding* w : m_host->terminals())
        windows << w;
    for (qsizetype i = 0; i < terminals.size(); ++i) {
        // value() gives an empty string where the list is shorter. A source of "RT" passes both
        // directions, "r" only received data.
        const QString source = sources.value(i);
        const QString destination = destinations.value(i);  // a missing entry forwards nothing
        if (!source.contains(direction, Qt::CaseInsensitive))
            continue;
        const bool asReceived = destination.contains(u'R', Qt::CaseInsensitive);
        const bool asSent = destination.contains(u'T', Qt::CaseInsensitive);
        if (!asReceived && !asSent)
            continue;
        // No break after a match: windows with the same title each get the block.
        for (const QPointer<TerminalForwarding>& target : std::as_const(windows)) {
            if (!target || target->m_host->windowName().compare(terminals[i], Qt::CaseInsensitive) != 0)
                continue;
            // Decided before connecting. A connect already pending is not started again; the block
            // just joins the hold.
            const bool openIt = m_host->forwardSettings().OpenForwardPorts && !target->m_host->portOpen();
            if (openIt && !target->m_host->connectPending()) {
                target->m_host->connectQuietly();
                // A TCP client connects in the background: its failure is as quiet.
                if (target && target->m_host->connectPending())
                    target->connectQuiet = true;
                if (!self)
                    return;
            }
            if (target && openIt && target->m_host->connectPending()) {
                target->m_hold.add(data, asReceived, asSent);  // delivered in order by releaseHold
                continue;
            }
            // Target and port are checked anew before each delivery, since receive() may have
            // closed either.
            if (target && asReceived && target->m_host->portOpen())
                target->m_host->receive(data);
            if (target && asSent && target->m_host->portOpen())
                target->m_host->send(data);
            if (!self)
                return;
        }
    }
}

void TerminalForwarding::releaseHold()
{
    if (m_hold.isEmpty())
        return;
    const qint64 refused = m_hold.dropped();
    // The loop below works on this local list, so blocks held during a delivery are not part of
    // it.
    const QList<ForwardHold::Block> blocks = m_hold.take();
    const QString title = QStringLiteral("Quillmar - Error");
    if (!m_host->portOpen()) {
        // The logged total covers refused and held bytes: 100 refused plus blocks of 40 and 60
        // give 200.
        qint64 bytes = refused;
        for (const ForwardHold::Block& b : blocks)
            bytes += b.data.size();
        m_host->logError(title, QStringLiteral("Forwarded data dropped"),
                         QStringLiteral("%1 byte(s) forwarded to this window were dropped: its connection could not be "
                                        "opened (%2).")
                             .arg(bytes)
                             .arg(m_host->lastConnectionError()));
        return;
    }
    QPointer<TerminalForwarding> self(this);
    if (refused > 0)
        m_host->logError(title, QStringLiteral("Forwarded data dropped"),
                         QStringLiteral("%1 byte(s) forwarded to this window while its connection was being opened were "
                                        "dropped: more than %2 bytes were waiting.")
                             .arg(refused)
                             .arg(ForwardHold::kLimitBytes));
    for (const ForwardHold::Block& b : blocks) {
        // Checked before m_host is used again, as the log call or the previous block may have
        // deleted this object.
        if (!self)
            return;
        if (b.asReceived && m_host->portOpen())
            m_host->receive(b.data);
        if (self && b.asSent && m_host->portOpen())
            m_host->send(b.data);
    }
}
