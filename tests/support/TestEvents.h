// drainEventLoop(): runs the event loop until everything queued before the call (queued
// calls, zero timers, posted events, notifiers already due) has run, and `rounds` - 1 rounds
// more for what those queued in turn. The positive event to wait for before asserting that
// something queued did not happen.
#pragma once

#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

inline bool drainEventLoop(int rounds = 2, int timeoutMs = 5000)
{
    auto left = std::make_shared<int>(rounds);
    auto step = std::make_shared<std::function<void()>>();
    *step = [left, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (--*left > 0)
            if (auto next = weak.lock())
                QTimer::singleShot(0, *next);
    };
    QTimer::singleShot(0, *step);
    return QTest::qWaitFor([left, step] { return *left <= 0; }, timeoutMs);
}
