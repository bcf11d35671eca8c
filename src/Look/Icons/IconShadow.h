#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>

class QImage;
class QPainter;

// Pixels and shadows for the icons' drawing: QPainter draws no shadows, so
// a shape is drawn into a mask at the device's resolution and blurred there.
namespace Zozodadi::IconArt {

// How many device pixels one unit of the painter covers.
qreal deviceScale(const QPainter& painter);
// `size` (painter units) in whole device pixels, at least one each way.
QSize devicePixels(const QPainter& painter, const QSizeF& size);

// Blurs an alpha mask with three box passes each way, which together come
// close to a Gaussian of deviation `sigma` pixels.
void blur(QImage& mask, qreal sigma);

// A soft black shadow of `shape` moved by `offset` (painter units, y down),
// blurred by `radius`, laid under whatever is drawn next.
void drawShadow(
    QPainter& painter, const QRectF& box, const QPainterPath& shape, QPointF offset, qreal radius, qreal opacity);

} // namespace Zozodadi::IconArt
