// PassBudget: the reads of all terminal windows share one budget per pass of the event loop,
// and take turns. A read from the event loop runs at once while this pass's budget has room
// and no other read waits; otherwise it waits for its turn. Each pass serves the reads that
// wait, in the order they asked, each once, until the budget is taken; one that wants more
// then asks again, behind the others. So however many connections flood in, a pass reads for
// about the budget, every connection is read in its turn (none waits behind the others for
// more than a round), and input, the servers and the display's turns are served between. The
// budget renews as the event loop starts its next pass (its dispatcher's awake signal).
//
//   if (PassBudget::shared().free()) read(); else PassBudget::shared().request(this, [this] { read(); });
//   // every read, in its turn or asked for at once, charges what it cost:
//   PassBudget::shared().charge(costUs);
//
// GUI thread only.
#pragma once

#include <QAbstractEventDispatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class PassBudget : public QObject {
    Q_OBJECT
public:
    explicit PassBudget(qint64 budgetUs);
    // The one budget of the process's reads (ReceivePipeline::kPassUs a pass).
    static PassBudget& shared();

    // Whether the work charged in this pass took the budget; never without an event loop to
    // renew it.
    bool spent() const { return m_dispatcher && m_usedUs >= m_budgetUs; }
    // Whether a read may run now: the budget has room and no read waits for its turn.
    bool free() const { return m_waiting.isEmpty() && !spent(); }
    // Runs `read` in the reader's turn, in a later pass, after the reads that asked before.
    // A reader waits once (a second request keeps its place and its first read); one deleted
    // meanwhile is passed over.
    void request(QObject* reader, std::function<void()> read);
    bool waiting(const QObject* reader) const;
    // A read took costUs (told to the heap's policy too: steadyHeapRead).
    void charge(qint64 costUs);
    // The next pass began.
    void renew() { m_usedUs = 0; }

private:
    struct Turn {
        QPointer<QObject> reader;
        std::function<void()> read;
    };
    void arm();
    void serve();

    const qint64 m_budgetUs;
    qint64 m_usedUs = 0;
    QList<Turn> m_waiting;
    bool m_armed = false;  // a serve is queued for the next pass
    QPointer<QAbstractEventDispatcher> m_dispatcher;  // whose passes renew it
};
