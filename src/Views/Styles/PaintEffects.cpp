#include "Views/Styles/PaintEffects.h"

#include "Libraries/MemoryPages.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Zozodadi::PaintEffects {

void shiftBrightness(QImage& image, qreal amount)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int shift = qRound(amount * 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            // Premultiplied: the shift is scaled by the pixel's coverage.
            const int delta = shift * alpha / 255;
            const auto channel = [&](int value) { return std::clamp(value + delta, 0, alpha); };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), alpha);
        }
    }
}

namespace {

// One pass of a box blur over the alpha channel, along rows or columns;
// what lies beyond the ends counts as clear.
void boxBlur(std::vector<int>& alpha, int width, int height, int radius, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    const std::ptrdiff_t step = rows ? 1 : width;
    const std::ptrdiff_t next = rows ? width : 1;
    const int span = 2 * radius + 1;
    // A line's copy with `radius` clear samples before it and `radius` + 1
    // after, so that the running sum reads past the ends without a test.
    std::vector<int> padded(std::size_t(length + span), 0);
    int* const copy = padded.data() + radius;
    for (int l = 0; l < lines; ++l) {
        int* const line = alpha.data() + l * next;
        for (int i = 0; i < length; ++i)
            copy[i] = line[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += copy[i];
        for (int i = 0; i < length; ++i) {
            line[i * step] = sum / span;
            sum += copy[i + radius + 1] - copy[i - radius];
        }
    }
}

} // namespace

QImage shadowOf(const QImage& image, const QColor& color, qreal radius, int margin)
{
    const int width = image.width() + 2 * margin;
    const int height = image.height() + 2 * margin;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> alpha(std::size_t(width * height), 0);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[std::size_t((y + margin) * width + x + margin)] = qAlpha(line[x]);
    }
    // Three box passes each way come close to a Gaussian of about `radius`.
    const int box = std::max(0, int(std::lround(radius / 1.5)));
    if (box > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(alpha, width, height, box, true);
            boxBlur(alpha, width, height, box, false);
        }
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const int strength = qRound(color.alphaF() * 255);
    const int red = color.red(), green = color.green(), blue = color.blue();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const int* from = alpha.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const int a = from[x] * strength / 255;
            line[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    return shadow;
}

QSizeF deviceScale(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    return { std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()) };
}

QPixmap cached(const QString& key, const std::function<QImage()>& render)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(render());
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void drawDevicePicture(QPainter& painter, const QRectF& target, const QPixmap& picture)
{
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

namespace {

// Fills of more rows than this Qt's raster engine hands to its thread pool.
constexpr int bandRows = 64;

void draw(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from)
{
    painter.drawImage(to, picture, from);
}

void draw(QPainter& painter, const QPoint& to, const QPixmap& picture, const QRect& from)
{
    painter.drawPixmap(to, picture, from);
}

template <class Picture> void copyRows(QPainter& painter, const QPoint& to, const Picture& picture, const QRect& from)
{
    for (int top = 0; top < from.height(); top += bandRows) {
        const int rows = std::min(bandRows, from.height() - top);
        draw(painter, QPoint(to.x(), to.y() + top), picture, QRect(from.left(), from.top() + top, from.width(), rows));
    }
}

} // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& draw)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int rows = std::max(1, int(bandRows / ratio));
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(
            QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

void mapTargetAtOnce(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* target = static_cast<const QImage*>(device);
    // Once per memory: a backing store is drawn into at every frame (each
    // frame's picture over the same memory), and has new memory after a
    // resize.
    static std::pair<const uchar*, qsizetype> mapped;
    const std::pair memory(target->constBits(), target->sizeInBytes());
    if (memory == mapped)
        return;
    mapped = memory;
    MemoryPages::mapAtOnce(memory.first, memory.second, MemoryPages::Use::writing);
}

void copyInBands(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from)
{
    copyRows(painter, to, picture, from);
}

namespace {

// The image `painter` writes into directly, when its pixels take the
// bytes of an opaque RGB32 picture as they are.
QImage* directTarget(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || engine->type() != QPaintEngine::Raster)
        return nullptr;
    auto* target = static_cast<QImage*>(device);
    switch (target->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return nullptr;
    }
    const QTransform transform = painter.deviceTransform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::round(transform.dx()) && transform.dy() == std::round(transform.dy());
    const bool plain = !painter.hasClipping() && painter.opacity() == 1
        && (painter.compositionMode() == QPainter::CompositionMode_SourceOver
            || painter.compositionMode() == QPainter::CompositionMode_Source);
    return wholePixels && plain ? target : nullptr;
}

} // namespace

void copyOpaque(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from)
{
    QImage* target = picture.format() == QImage::Format_RGB32 ? directTarget(painter) : nullptr;
    if (!target) {
        copyRows(painter, to, picture, from);
        return;
    }
    const QTransform transform = painter.deviceTransform();
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    const QPoint shift = to + offset - from.topLeft();
    const QRect wanted = (from & picture.rect()).translated(shift) & target->rect();
    const QRegion clip = painter.paintEngine()->systemClip();
    const QRegion pieces = clip.isEmpty() ? QRegion(wanted) : clip & wanted;
    // The raster engine draws into this very memory: the painter made the
    // image its own when it began, so no copy of it shares the pixels.
    auto* bits = const_cast<uchar*>(target->constBits());
    const qsizetype line = target->bytesPerLine();
    for (const QRect& piece : pieces) {
        const std::size_t bytes = std::size_t(piece.width()) * 4;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            const uchar* source = picture.constScanLine(y - shift.y()) + std::size_t(piece.left() - shift.x()) * 4;
            std::memcpy(bits + y * line + std::size_t(piece.left()) * 4, source, bytes);
        }
    }
}

void copyInBands(QPainter& painter, const QPoint& to, const QPixmap& picture, const QRect& from)
{
    copyRows(painter, to, picture, from);
}

} // namespace Zozodadi::PaintEffects
