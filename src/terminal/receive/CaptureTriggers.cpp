#include "terminal/receive/CaptureTriggers.h"

#include <QList>

#include <algorithm>
#include <utility>

qsizetype CaptureTriggers::findStart(const QByteArray& trigger, const QByteArray& data)
{
    if (trigger.isEmpty()) {
        m_seen.clear();
        return -1;
    }
    // The carried bytes alone never hold the whole trigger: at most its length - 1 are kept.
    const QByteArray carried = m_seen.right(trigger.size() - 1);
    const QByteArray joined = carried + data;
    const qsizetype at = joined.indexOf(trigger);
    if (at < 0) {
        m_seen = joined.right(trigger.size() - 1);
        return -1;
    }
    m_seen.clear();
    return at + trigger.size() - carried.size();
}

CaptureTriggers::StopCut CaptureTriggers::cutAtStop(const QByteArray& trigger, const QByteArray& data)
{
    StopCut cut;
    cut.write = std::exchange(m_held, QByteArray()) + data;
    if (trigger.isEmpty())
        return cut;
    const qsizetype at = cut.write.indexOf(trigger);
    if (at >= 0) {
        cut.write.truncate(at);
        cut.found = true;
        return cut;
    }
    // Hold back the longest end of the data that the trigger begins with: the state of a
    // prefix matcher (Knuth-Morris-Pratt) after the last (length - 1) bytes.
    const qsizetype n = trigger.size();
    QList<qsizetype> fail(n, 0);
    for (qsizetype i = 1, k = 0; i < n; ++i) {
        while (k > 0 && trigger[i] != trigger[k])
            k = fail[k - 1];
        if (trigger[i] == trigger[k])
            ++k;
        fail[i] = k;
    }
    qsizetype matched = 0;
    for (qsizetype i = std::max<qsizetype>(0, cut.write.size() - (n - 1)); i < cut.write.size(); ++i) {
        while (matched > 0 && cut.write[i] != trigger[matched])
            matched = fail[matched - 1];
        if (cut.write[i] == trigger[matched])
            ++matched;
    }
    if (matched > 0) {
        m_held = cut.write.right(matched);
        cut.write.chop(matched);
    }
    return cut;
}

QByteArray CaptureTriggers::takeHeld()
{
    return std::exchange(m_held, QByteArray());
}

void CaptureTriggers::reset()
{
    m_seen.clear();
    m_held.clear();
}
