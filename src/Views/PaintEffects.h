#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <functional>

namespace Zozodadi::PaintEffects {

// Adds `amount` (-1...1) to the red, green and blue of every pixel, as a
// brightness adjustment does; transparent pixels stay transparent.
void shiftBrightness(QImage& image, qreal amount);

// The shadow of `image`: its alpha, blurred by `radius` pixels and filled
// with `color`, on an image grown by `margin` pixels on every side.
QImage shadowOf(const QImage& image, const QColor& color, qreal radius, int margin);

// The picture cached under `key`, made by `render` (in device pixels, for a
// device pixel ratio `ratio`) the first time it is asked for. Faces are
// drawn from such pictures so that drawing does no image work.
QPixmap cached(const QString& key, const std::function<QImage()>& render, qreal ratio);

} // namespace Zozodadi::PaintEffects
