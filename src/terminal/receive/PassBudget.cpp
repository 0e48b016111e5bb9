#include "terminal/receive/PassBudget.h"

#include "terminal/receive/ReceivePipeline.h"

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
