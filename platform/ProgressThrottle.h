#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// Decides when a long operation shows its progress: at most once every interval, so that
// repainting and processing events do not slow down the work they report on. The first call is
// always due.
class ProgressThrottle {
public:
    static constexpr qint64 kIntervalMs = 50;
    // `clock` gives monotonic milliseconds; tests pass their own.
    explicit ProgressThrottle(std::function<qint64()> clock = {}, qint64 intervalMs = kIntervalMs);

    // True when the progress is to be shown now; the interval then starts again.
    bool due();

private:
    std::function<qint64()> clock_;
    qint64 interval_;
    qint64 last_ = 0;
    bool started_ = false;
};

} // namespace platform
