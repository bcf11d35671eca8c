#include "Look/Icons/IconShadow.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Zozodadi::IconArt {

namespace {

// One pass of a box filter of radius `radius` along `count` samples spaced
// `stride` apart; samples beyond the ends count as empty.
void boxPass(uchar* line, int count, qsizetype stride, int radius, std::vector<int>& scratch)
{
    scratch.assign(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[std::size_t(i)] = line[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += scratch[std::size_t(i)];
    for (int i = 0; i < count; ++i) {
        line[i * stride] = uchar((sum + width / 2) / width);
        const int entering = i + radius + 1;
        const int leaving = i - radius;
        if (entering < count)
            sum += scratch[std::size_t(entering)];
        if (leaving >= 0)
            sum -= scratch[std::size_t(leaving)];
    }
}

} // namespace

qreal deviceScale(const QPainter& painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::sqrt(std::abs(painter.worldTransform().determinant())) * ratio;
}

QSize devicePixels(const QPainter& painter, const QSizeF& size)
{
    const qreal scale = deviceScale(painter);
    return QSize(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
}

void blur(QImage& mask, qreal sigma)
{
    const int radius = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (radius < 1)
        return;
    std::vector<int> scratch;
    const qsizetype stride = mask.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height(); ++y)
            boxPass(mask.scanLine(y), mask.width(), 1, radius, scratch);
        for (int x = 0; x < mask.width(); ++x)
            boxPass(mask.bits() + x, mask.height(), stride, radius, scratch);
    }
}

// A soft black shadow of `shape` moved by `offset` (painter units, y down),
// blurred by `radius`. QPainter has no shadows: the shape is drawn into a
// mask at the device's resolution, blurred there and laid under.
void drawShadow(
    QPainter& painter, const QRectF& box, const QPainterPath& shape, QPointF offset, qreal radius, qreal opacity)
{
    const QSize pixels = devicePixels(painter, box.size());
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(pixels.width() / box.width(), pixels.height() / box.height());
        maskPainter.translate(offset - box.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    // A shadow's blur radius spreads about two deviations of a Gaussian.
    blur(mask, radius * pixels.width() / box.width() / 2);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(box, mask.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    painter.restore();
}

} // namespace Zozodadi::IconArt
