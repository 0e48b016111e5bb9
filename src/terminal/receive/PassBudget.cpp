#include "terminal/receive/PassBudget.h"

#include "platform/SteadyHeap.h"
#include "terminal/receive/ReceivePipeline.h"

#include <algorithm>

PassBudget::PassBudget(qint64 budgetUs) : m_budgetUs(budgetUs), m_dispatcher(QAbstractEventDispatcher::instance())
{
    if (m_dispatcher)
        connect(m_dispatcher, &QAbstractEventDispatcher::awake, this, &PassBudget::renew);
}

PassBudget& PassBudget::shared()
{
    static PassBudget* budget = new PassBudget(ReceivePipeline::kPassUs);  // lives as long as the process
    return *budget;
}

void PassBudget::charge(qint64 costUs)
{
    m_usedUs += qMax<qint64>(costUs, 0);
    steadyHeapRead(costUs);
}

bool PassBudget::waiting(const QObject* reader) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [reader](const Turn& t) { return t.reader == reader; });
}

void PassBudget::request(QObject* reader, std::function<void()> read)
{
    if (!reader || waiting(reader))
        return;
    m_waiting.append(Turn{reader, std::move(read)});
    arm();
}

void PassBudget::arm()
{
    if (m_armed || m_waiting.isEmpty())
        return;
    m_armed = true;
    QMetaObject::invokeMethod(this, &PassBudget::serve, Qt::QueuedConnection);
}

void PassBudget::serve()
{
    m_armed = false;
    // Those that waited when the pass began, in order, while the budget lasts; a read that
    // asks again goes behind them, to a later pass.
    const QPointer<PassBudget> self(this);
    for (qsizetype due = m_waiting.size(); due > 0 && !m_waiting.isEmpty() && !spent(); --due) {
        const Turn turn = m_waiting.takeFirst();
        if (!turn.reader)
            continue;
        turn.read();
        if (!self)
            return;
    }
    arm();
}
