#pragma once

#include <QString>

namespace Zozodadi::Clock {

// Minutes and two-digit seconds ("62:05") of the whole seconds, rounded down;
// a negative time reads "0:00", and a time that has no whole number of
// seconds (not a number, infinite, beyond 64 bits) reads "--:--".
QString format(double seconds);

} // namespace Zozodadi::Clock
