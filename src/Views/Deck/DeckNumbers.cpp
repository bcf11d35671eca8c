#include "Views/Deck/DeckNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zozodadi::DeckNumbers {

double unit(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

qint64 whole(double value, qint64 least, qint64 most, qint64 fallback)
{
    if (std::isnan(value))
        return fallback;
    // Limited as doubles first: the bounds of a 64-bit type are not all
    // exact doubles, but a value between two exact ones converts safely.
    const double limited = std::clamp(std::trunc(value), double(least), double(most));
    if (limited <= double(least))
        return least;
    if (limited >= double(most))
        return most;
    return qint64(limited);
}

int perCent(double value)
{
    return int(whole(value * 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace Zozodadi::DeckNumbers
