#pragma once

#include <array>

namespace Zozodadi::CounterReading {

// The tape counter's four wheels show minutes and seconds (MM SS): tens of
// minutes, minutes, tens of seconds and seconds, places 0 to 3. Each wheel
// is given a running count that only grows as the time grows (the whole
// minutes elapsed, not the minute digit) and shows it modulo its radix, so
// a step from 9 to 10 rolls the wheel on by one digit like any other.

inline constexpr int places = 4;
inline constexpr std::array<int, places> divisors { 600, 60, 10, 1 };
inline constexpr std::array<int, places> radixes { 10, 10, 6, 10 };
// The counter stops at 99:59.
inline constexpr double longest = 5999;

// The running count of `place` at `time` seconds: the whole seconds
// (limited to 0...5999) divided by the place's divisor, as a whole number.
// A time that is not finite, and a place outside 0...3, give 0.
double position(double time, int place);

// The digit a wheel of `radix` shows for a whole `count`: its remainder,
// never negative (-1 shows 9 on a wheel of ten). A count that is not a
// number shows 0.
int digit(double count, int radix);

} // namespace Zozodadi::CounterReading
