/*
 * Scales the design space by the smaller axis ratio, never below zero.
 */
#include "Look/ReporterLayout.h"

#include <algorithm>

namespace Zozodadi::ReporterLayout {

qreal scale(const QSizeF& content)
{
    return std::max(0.0, std::min(content.width() / size.width(), content.height() / size.height()));
}

} // namespace Zozodadi::ReporterLayout
