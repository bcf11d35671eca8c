#include "Text/Clock.h"

#include <cmath>
#include <limits>

namespace Zozodadi::Clock {

QString format(double seconds)
{
    if (std::isnan(seconds))
        return QStringLiteral("--:--");
    const double whole = std::max(std::floor(seconds), 0.0);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (whole >= 9223372036854775808.0)
        return QStringLiteral("--:--");
    const auto total = static_cast<qint64>(whole);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Zozodadi::Clock
