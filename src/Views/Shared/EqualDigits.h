#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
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

// What draw() draws, piece by piece: each piece's text and how far right of
// the left end it starts, for a view that draws the same text again and
// again and keeps the pieces shaped.
struct Piece {
    QString text;
    qreal x = 0;
};
QList<Piece> pieces(const QFont& font, QStringView text);

} // namespace Zozodadi::EqualDigits
