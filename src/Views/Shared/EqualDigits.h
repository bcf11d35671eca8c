#pragma once

#include <QFont>
#include <QPointF>
#include <QStringView>

class QPainter;

namespace Zozodadi::EqualDigits {

// Text whose digits all take the same width, so that times and counts do not
// jitter as they change. Qt 6.4 cannot switch a font's tabular-figures
// feature on, so each digit is drawn centred in a cell as wide as the widest
// digit of its script; other characters keep their own widths.

// The width of `text` set this way.
qreal width(const QFont& font, QStringView text);

// Draws `text` set this way, starting at `baseline` (its left end), in the
// painter's pen.
void draw(QPainter& painter, const QFont& font, const QPointF& baseline, QStringView text);

} // namespace Zozodadi::EqualDigits
