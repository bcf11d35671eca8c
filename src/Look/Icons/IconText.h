#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Text for the icons, set as outlines so that it keeps its exact,
// fractional size under any transform (a font in Qt takes whole pixel sizes).
namespace Zozodadi::IconArt {

struct TextShape {
    QPainterPath path; // baseline origin at (0, 0)
    qreal width;
    qreal ascent;
    qreal descent;
};

// `text` in `font` at `size` units, letters `letterSpacing` units apart.
TextShape shapeText(QFont font, const QString& text, qreal size, qreal letterSpacing = 0);
void fillText(QPainter& painter, const TextShape& shape, QPointF baseline, const QColor& colour);

// The wordmark's italic face, falling back to another italic serif, then to
// the slanted text face of the system.
QFont wordFont();
// `text` in the wordmark's face, centred both ways in `area` by its line box.
void word(QPainter& painter, const QString& text, const QRectF& area, qreal size, const QColor& colour);

} // namespace Zozodadi::IconArt
