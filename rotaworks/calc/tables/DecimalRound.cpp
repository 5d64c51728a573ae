// Rounds attendance figures as they always were: half to even, and fixed-point texts half away.
#include "tables/DecimalRound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rotaworks {

namespace {

constexpr std::int64_t kNanos = 1'000'000'000;
// Values of this size and more are kept as they are: their nanos would not fit in 64 bits.
constexpr double kLargest = 9.0e9;

// Scales to billionths and rounds once, which absorbs the binary error: 0.3 / 0.1 lies just under
// 3 but becomes exactly 3000000000. Returns false and leaves nanos alone for NaN, infinities and
// sizes from kLargest up, so each caller needs its own path for those.
bool toNanos(double value, std::int64_t& nanos) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargest) return false;
    nanos = std::llround(value * double(kNanos));
    return true;
}

std::int64_t powerOfTen(int n) {
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

double DecimalValue(double value) {
    std::int64_t nanos = 0;
    if (!toNanos(value, nanos)) return value;
    return double(nanos / kNanos) + double(nanos % kNanos) / double(kNanos);
}

double RoundHalfEven(double value) {
    std::int64_t nanos = 0;
    if (!toNanos(value, nanos)) return std::nearbyint(value);
    std::int64_t whole = nanos / kNanos;
    const std::int64_t rest = nanos % kNanos;
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    // The sign comes from nanos because whole may already be 0: -0.7 has whole 0 and must still
    // step to -1.
    const std::int64_t away = nanos < 0 ? -1 : 1;
    // whole % 2 is -1 for a negative odd number, hence the test against 0: -3.5 goes to -4, -2.5
    // stays at -2.
    if (twice > kNanos || (twice == kNanos && whole % 2 != 0)) whole += away;
    return double(whole);
}

QString FormatFixed(double value, int decimals, int width) {
    decimals = std::clamp(decimals, 0, 9);
    std::int64_t nanos = 0;
    QString text;
    if (!toNanos(value, nanos)) {
        text = QString::asprintf("%.*f", decimals, value);
    } else {
        const std::int64_t unit = powerOfTen(9 - decimals);
        // Adding half a unit to the size, not the signed value, rounds halves away from zero on
        // both sides: 7.25 with one decimal gives (7250000000 + 50000000) / 100000000 = 73, split
        // below into 7 and 3.
        const std::int64_t scaled = ((nanos < 0 ? -nanos : nanos) + unit / 2) / unit;
        const std::int64_t tens = powerOfTen(decimals);
        text = QString::number(scaled / tens);
        if (decimals > 0)
            text +=
                QLatin1Char('.') + QString::number(scaled % tens).rightJustified(decimals, QLatin1Char('0'));
        // A negative value that rounds to zero loses its sign: -0.04 with one decimal is "0.0".
        if (nanos < 0 && scaled != 0) text.prepend(QLatin1Char('-'));
    }
    return text.rightJustified(width, QLatin1Char(' '));
}

double RoundFixed(double value, int decimals) {
    return std::isfinite(value) ? FormatFixed(value, decimals).toDouble() : value;
}

} // namespace rotaworks
