// The one wall clock of both programs, which tests replace with a fixed or stepping one.
#pragma once

#include <QDateTime>
#include <functional>

namespace platform {

// The one clock of the programs: wall-clock time for memo lines, log names, schedules.
// Tests set a fixed or stepping clock; nullptr restores the system clock.
QDateTime now();
void setClock(std::function<QDateTime()> clock);

// Monotonic milliseconds for time-outs and wait loops (never set by tests: time-outs are real).
qint64 monotonicMs();

} // namespace platform
