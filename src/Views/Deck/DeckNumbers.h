#pragma once

#include <QtGlobal>

namespace Zozodadi::DeckNumbers {

// The deck turns numbers it is given (positions, levels, values of its
// controls) into whole counts, per-cent figures and angles. A number that is
// not finite, or too large for the whole type it becomes, would make such a
// conversion undefined, so every one goes through these.

// `value` limited to 0...1; a value that is not a number counts as 0.
double unit(double value);

// `value` limited to least...most and then cut to a whole number toward
// zero; a value that is not a number gives `fallback`.
qint64 whole(double value, qint64 least, qint64 most, qint64 fallback = 0);

// The whole per-cent figure of a fraction: value × 100 cut toward zero, so
// 0.29 (just below 0.29 in double precision) gives 28. Not limited to
// 0...100, only to what an int holds; not a number gives 0.
int perCent(double value);

} // namespace Zozodadi::DeckNumbers
