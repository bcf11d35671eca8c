#pragma once

#include <QColor>
#include <QImage>

namespace Zozodadi::PaintEffects {

// Adds `amount` (-1...1) to the red, green and blue of every pixel, as a
// brightness adjustment does; transparent pixels stay transparent.
void shiftBrightness(QImage& image, qreal amount);

// The shadow of `image`: its alpha, blurred by `radius` pixels and filled
// with `color`, on an image grown by `margin` pixels on every side.
QImage shadowOf(const QImage& image, const QColor& color, qreal radius, int margin);

} // namespace Zozodadi::PaintEffects
