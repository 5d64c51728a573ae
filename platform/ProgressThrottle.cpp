// Lets a long loop repaint its progress at most once per interval instead of at every step.
#include "ProgressThrottle.h"

namespace platform {

ProgressThrottle::ProgressThrottle(qint64 intervalMs, std::function<qint64()> clock)
    : intervalMs_(intervalMs), clock_(std::move(clock)) {}

bool ProgressThrottle::due() {
    const qint64 now = clock_();
    // A clock that stepped back (a test's, or a restarted one) starts a new interval rather than
    // silencing the display until it has caught up again.
    if (shown_ && now >= lastMs_ && now - lastMs_ < intervalMs_) return false;
    shown_ = true;
    lastMs_ = now;
    return true;
}

} // namespace platform
