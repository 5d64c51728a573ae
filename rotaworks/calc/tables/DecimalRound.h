// Rounds attendance figures as they always were: half to even, and fixed-point texts half away.
#pragma once

// Rounding as the attendance figures have always been rounded: Round goes to the nearest integer with a
// value exactly halfway going to the even one; a fixed-point text rounds halfway away from zero. Both
// judge the decimal value a figure stands for, not its binary approximation, so 0.3 / 0.1 counts as 3
// and 7.25 prints as "7.3".

#include <QString>

namespace rotaworks {

// The value to nine decimals: the decimal figure a sum or quotient of attendance values stands for.
double DecimalValue(double value);

// The integer nearest to value; exactly halfway goes to the even integer (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);

// value with `decimals` digits after the point (0..9), halfway rounded away from zero, right-aligned
// in at least `width` characters: FormatFixed(7.25, 1) is "7.3", FormatFixed(0.25, 1, 8) "     0.3".
QString FormatFixed(double value, int decimals, int width = 0);

// value with `decimals` digits after the point, rounded as FormatFixed rounds: a field that shows one
// decimal stores the value it shows.
double RoundFixed(double value, int decimals);

} // namespace rotaworks
