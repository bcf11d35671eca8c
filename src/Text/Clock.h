#pragma once

#include <QString>

namespace Zozodadi::Clock {

// Minutes and two-digit seconds ("62:05") of the whole seconds, rounded down;
// a negative time (minus infinity included) reads "0:00", and a time that has
// no whole number of seconds otherwise (not a number, plus infinity, 2^63
// seconds or more) reads "--:--".
QString format(double seconds);

} // namespace Zozodadi::Clock
