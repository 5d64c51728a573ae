#include "ProgressThrottle.h"

#include "Clock.h"

namespace platform {

ProgressThrottle::ProgressThrottle(std::function<qint64()> clock, qint64 intervalMs)
    : clock_(clock ? std::move(clock) : std::function<qint64()>(monotonicMs)), interval_(intervalMs) {}

bool ProgressThrottle::due() {
    const qint64 t = clock_();
    if (started_ && t - last_ < interval_) return false;
    started_ = true;
    last_ = t;
    return true;
}

} // namespace platform
