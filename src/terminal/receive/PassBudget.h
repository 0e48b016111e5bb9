// PassBudget: the reads of all terminal windows share one budget per pass of the event loop.
// A read that finds this pass's budget used up by the reads before it waits for a later pass,
// so that however many connections flood in, a pass ends after about the budget and input,
// the servers, the display's turns and the other connections are served between. The budget
// renews as the event loop starts its next pass (its dispatcher's awake signal).
//
//   if (PassBudget::shared().spent()) { retryLater(); return; }
//   ... read ...
//   PassBudget::shared().charge(costUs);
//
// GUI thread only.
#pragma once

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>

class PassBudget : public QObject {
    Q_OBJECT
public:
    explicit PassBudget(qint64 budgetUs);
    // The one budget of the process's reads (ReceivePipeline::kPassUs a pass).
    static PassBudget& shared();

    // Whether the work charged in this pass took the budget; never without an event loop to
    // renew it.
    bool spent() const { return m_dispatcher && m_usedUs >= m_budgetUs; }
    void charge(qint64 costUs) { m_usedUs += qMax<qint64>(costUs, 0); }
    // The next pass began.
    void renew() { m_usedUs = 0; }

private:
    const qint64 m_budgetUs;
    qint64 m_usedUs = 0;
    QPointer<QAbstractEventDispatcher> m_dispatcher;  // whose passes renew it
};
