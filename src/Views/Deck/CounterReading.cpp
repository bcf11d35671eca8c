#include "Views/Deck/CounterReading.h"

#include "Views/Deck/DeckNumbers.h"

#include <algorithm>
#include <cmath>

namespace Zozodadi::CounterReading {

double position(double time, int place)
{
    if (!std::isfinite(time) || place < 0 || place >= places)
        return 0;
    const qint64 seconds = DeckNumbers::whole(time, 0, qint64(longest));
    return double(seconds / divisors[std::size_t(place)]);
}

int digit(double count, int radix)
{
    if (radix <= 0)
        return 0;
    // A wheel's counts stay near 0...5999; anything beyond a few of its
    // turns shows the same digits.
    const qint64 whole = DeckNumbers::whole(std::floor(count), -1'000'000'000, 1'000'000'000);
    return int(((whole % radix) + radix) % radix);
}

} // namespace Zozodadi::CounterReading
