// waitOnProgress(): waits for work whose pace depends on the machine (a flood taken in, a
// view catching up, a transfer). It fails only when the work stops moving, never because
// a slow or busy machine took longer than some deadline.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <utility>

// How long work may stand still before a wait gives up. The sanitizer build is several
// times slower per step, but work that moves at all moves within this.
inline constexpr int kProgressStallMs = 60000;

// True once done() holds. False when progress() (a count, a position, anything comparable)
// has not changed for stallMs; `reached`, when given, then holds its last value, for the
// failure's message.
template <class Done, class Progress, class Value = decltype(std::declval<Progress&>()())>
bool waitOnProgress(Done done, Progress progress, int stallMs = kProgressStallMs,
                    Value* reached = nullptr)
{
    Value last = progress();
    QElapsedTimer still;
    still.start();
    while (!done()) {
        if (still.elapsed() > stallMs) {
            if (reached)
                *reached = last;
            return false;
        }
        QTest::qWait(5);
        Value now = progress();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    if (reached)
        *reached = last;
    return true;
}
