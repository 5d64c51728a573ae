// Lets a long loop repaint its progress at most once per interval instead of at every step.
#pragma once

#include "Clock.h"

#include <functional>

namespace platform {

// Lets a long loop show its progress without spending its time on it: the first call is due, then at
// most one per interval. A loop asks `due()` at every step and repaints (and processes pending
// events) only when it says so; whatever the last step was, the display catches up at the next due
// step or at the end. The clock is the monotonic one unless a test gives its own.
class ProgressThrottle {
public:
    static constexpr qint64 kIntervalMs = 50;

    explicit ProgressThrottle(qint64 intervalMs = kIntervalMs, std::function<qint64()> clock = monotonicMs);
    bool due();

private:
    qint64 intervalMs_;
    std::function<qint64()> clock_;
    bool shown_ = false;
    qint64 lastMs_ = 0;
};

} // namespace platform
