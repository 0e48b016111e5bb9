// DisplayTurns: the display updates of all terminal windows take turns. One update runs per
// pass of the event loop, and after an update that took c the next one (of any window)
// waits 2c, so updates take at most a third of the event loop's time however many windows
// are busy, and input, other connections and the servers are served between them. A window
// whose update is due draws at once only while nothing waits for a turn and the pause after
// the last update is over; otherwise it asks for a turn and draws in order.
//
//   if (DisplayTurns::shared().free()) { draw(); } else DisplayTurns::shared().request(this, [this] { draw(); });
//   // any update, in its turn or not, reports its cost:
//   DisplayTurns::shared().drew(costUs);
//
// Work in slices that must not hold the event loop (a view converting its buffer again)
// goes on at once, a slice per pass of the event loop, while no other owner waits for a
// turn, and takes turns behind those that do: it ends in about its own time on an idle
// loop, and input, the connections and other windows' updates are served between slices.
//
//   DisplayTurns::shared().goOn(owner, [this] { convertSlice(); });
//
// GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

class DisplayTurns : public QObject {
    Q_OBJECT
public:
    // After an update of cost c, the next one waits this many times c.
    static constexpr int kPauseFactor = 2;
    // After a slice of background work of cost c, the next turn waits this many times c.
    static constexpr int kBackgroundPauseFactor = 1;

    DisplayTurns();
    ~DisplayTurns() override;
    // The one set of turns of the process.
    static DisplayTurns& shared();

    // Whether an update may run now: none waits for a turn and the pause is over.
    bool free() const;
    // Runs `draw` in the owner's turn, after those asked before, each in a pass of the event
    // loop of its own. An owner waits once (a second request keeps its place and its first
    // draw); one deleted meanwhile is passed over. The pause after it is pauseFactor times
    // what it took.
    void request(QObject* owner, std::function<void()> draw, int pauseFactor = kPauseFactor);
    bool waiting(const QObject* owner) const;
    // Runs `slice` in the next pass of the event loop while no other owner waits for a turn
    // (then in its turn, behind them). An owner goes on once at a time (a second call keeps
    // the first slice); one deleted meanwhile is passed over. The pause after it is
    // pauseFactor times what it took, for the others.
    void goOn(QObject* owner, std::function<void()> slice, int pauseFactor = kBackgroundPauseFactor);
    // An update took costUs (monotonic clock): the next waits pauseFactor times as long.
    void drew(qint64 costUs, int pauseFactor = kPauseFactor);
    // When the next update may run (monotonic clock, µs).
    qint64 nextFreeUs() const { return m_freeAtUs; }
    // The monotonic clock the turns and the receive pacing run on, µs.
    static qint64 nowUs();

private:
    struct Turn {
        QPointer<QObject> owner;
        std::function<void()> draw;
        int pauseFactor = kPauseFactor;
    };
    void arm();
    void serve();

    QList<Turn> m_waiting;
    QList<QPointer<QObject>> m_goingOn;  // owners whose slice is queued for the next pass
    qint64 m_freeAtUs = 0;
    QTimer* m_timer;
};
