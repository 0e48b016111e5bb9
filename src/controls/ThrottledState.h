// ThrottledState: passes a Boolean's changes on at a bounded rate. The first change goes at
// once; after one is passed on, the next waits until the interval has run, and then passes
// on the state it has by then if that differs from the one passed last. A state that flips
// with every byte is heard at most once an interval, and the last word is always the state.
// An LED tells screen readers through one.
//
//   ThrottledState lit(false, 1000, [](bool on) { return tell(on); });
//   lit.set(true);   // told now
//   lit.set(false);  // told a second after that, unless it is back on by then
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class ThrottledState {
public:
    // `tell` passes a state on and says whether it was heard; while nothing is heard no
    // interval starts, and the state counts as told all the same.
    ThrottledState(bool initial, int intervalMs, std::function<bool(bool)> tell);

    void set(bool state);
    // Whether a change waits for the interval's end.
    bool pending() const { return m_wait.isActive(); }

private:
    void pass();

    bool m_state;
    bool m_told;
    int m_intervalMs;
    std::function<bool(bool)> m_tell;
    QElapsedTimer m_sinceTold;
    QTimer m_wait;
};
