// The one wall clock of both programs, which tests replace with a fixed or stepping one.
#include "Clock.h"

#include <QElapsedTimer>

namespace platform {

namespace {
std::function<QDateTime()>& clockFn() {
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime now() {
    if (clockFn())
        return clockFn()();
    return QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) { clockFn() = std::move(clock); }

qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace platform
