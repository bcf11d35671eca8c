#include "Views/Styles/PaintEffects.h"

#include "Libraries/MemoryPages.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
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

// The painter's offset in whole device pixels; directTarget() made sure it
// has one.
QPoint deviceOffset(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    return { int(transform.dx()), int(transform.dy()) };
}

// The rectangles of `wanted` (device pixels of `target`) the painter may
// draw in: its device's clip, none meaning the whole image.
QRegion drawable(const QPainter& painter, const QImage& target, const QRect& wanted)
{
    const QRect inside = wanted & target.rect();
    const QRegion clip = painter.paintEngine()->systemClip();
    return clip.isEmpty() ? QRegion(inside) : clip & inside;
}

// The raster engine draws into this very memory: the painter made the image
// its own when it began, so no copy of it shares the pixels.
QRgb* pixelRow(QImage& target, int y)
{
    return reinterpret_cast<QRgb*>(const_cast<uchar*>(target.constBits()) + qsizetype(y) * target.bytesPerLine());
}

// A premultiplied pixel over an opaque one: each byte of the one beneath
// times what the pixel leaves of it (255 - its alpha) / 255, rounded as the
// raster engine rounds it, two channels at a time, and the pixel added. An
// opaque pixel leaves nothing of the one beneath, a clear one all of it.
inline QRgb over(QRgb pixel, QRgb beneath)
{
    const uint left = 255 - qAlpha(pixel);
    uint redBlue = (beneath & 0xff00ff) * left;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((beneath >> 8) & 0xff00ff) * left;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return pixel + (alphaGreen | redBlue);
}

#if defined(__SSE2__)
// over() for four pixels at once, in the 16-bit lanes of two channels each;
// four opaque or four clear ones are one of the two as they are.
inline __m128i over(__m128i pixels, __m128i beneath)
{
    const __m128i alphaBytes = _mm_set1_epi32(int(0xff000000));
    const __m128i alphas = _mm_and_si128(pixels, alphaBytes);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBytes)) == 0xffff)
        return pixels;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xffff)
        return beneath;
    // What each pixel leaves, in both 16-bit halves of its 32 bits.
    const __m128i left32 = _mm_srli_epi32(_mm_xor_si128(pixels, alphaBytes), 24);
    const __m128i left = _mm_or_si128(left32, _mm_slli_epi32(left32, 16));
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i redBlue = _mm_mullo_epi16(_mm_and_si128(beneath, lowBytes), left);
    __m128i alphaGreen = _mm_mullo_epi16(_mm_srli_epi16(beneath, 8), left);
    redBlue = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(redBlue, _mm_srli_epi16(redBlue, 8)), half), 8);
    alphaGreen = _mm_andnot_si128(lowBytes, _mm_add_epi16(_mm_add_epi16(alphaGreen, _mm_srli_epi16(alphaGreen, 8)), half));
    return _mm_add_epi32(pixels, _mm_or_si128(alphaGreen, redBlue));
}
#endif

// One row of `count` pixels over the row beneath, into `row`; mirrored, the
// row's pixels are read from `pixels` leftward. Every 16 pixels (a cache
// line) it asks for the line `ahead` bytes on in the picture and
// `aheadBeneath` in the backdrop, a few rows down: a frame's picture of a
// turning reel comes from memory, not the cache, and waited for row by row
// it took two thirds longer in the running program.
template <bool Mirrored>
void overRow(QRgb* row, const QRgb* pixels, const QRgb* beneath, int count, qsizetype ahead, qsizetype aheadBeneath)
{
    const auto source = [&](int x) { return Mirrored ? pixels - x : pixels + x; };
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        if (x % 16 == 0) {
            _mm_prefetch(reinterpret_cast<const char*>(source(x)) + ahead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(beneath + x) + aheadBeneath, _MM_HINT_T0);
        }
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Mirrored ? source(x + 3) : source(x)));
        if (Mirrored)
            four = _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 1, 2, 3));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(beneath + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), over(four, under));
    }
#endif
    for (; x < count; ++x)
        row[x] = over(*source(x), beneath[x]);
}

} // namespace

void copyOpaque(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from)
{
    QImage* target = picture.format() == QImage::Format_RGB32 ? directTarget(painter) : nullptr;
    if (!target) {
        copyRows(painter, to, picture, from);
        return;
    }
    const QPoint shift = to + deviceOffset(painter) - from.topLeft();
    for (const QRect& piece : drawable(painter, *target, (from & picture.rect()).translated(shift))) {
        const std::size_t bytes = std::size_t(piece.width()) * 4;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            const uchar* source = picture.constScanLine(y - shift.y()) + std::size_t(piece.left() - shift.x()) * 4;
            std::memcpy(pixelRow(*target, y) + piece.left(), source, bytes);
        }
    }
}

void composeOver(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from,
    const QImage& backdrop, const QPoint& backdropFrom, bool mirrored)
{
    const QRect under(backdropFrom, from.size());
    const bool formats
        = picture.format() == QImage::Format_ARGB32_Premultiplied && backdrop.format() == QImage::Format_RGB32;
    // Both whole: where only one of them reached, a pixel would be drawn by
    // one alone.
    const bool whole = picture.rect().contains(from) && backdrop.rect().contains(under);
    QImage* target = formats && whole ? directTarget(painter) : nullptr;
    if (!target) {
        copyOpaque(painter, to, backdrop, under);
        if (mirrored)
            copyInBands(painter, to, picture.copy(from).mirrored(true, false), QRect(QPoint(0, 0), from.size()));
        else
            copyInBands(painter, to, picture, from);
        return;
    }
    const QPoint at = to + deviceOffset(painter);
    const QPoint backdropShift = at - backdropFrom;
    // A few rows on, or the last.
    constexpr int rowsAhead = 4;
    for (const QRect& piece : drawable(painter, *target, QRect(at, from.size()))) {
        // The picture's column for the piece's first.
        const int column = mirrored ? from.right() - (piece.left() - at.x()) : from.left() + (piece.left() - at.x());
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            const int pictureRow = from.top() + (y - at.y());
            const int backdropRow = y - backdropShift.y();
            const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(pictureRow)) + column;
            const auto* beneath
                = reinterpret_cast<const QRgb*>(backdrop.constScanLine(backdropRow)) + (piece.left() - backdropShift.x());
            const qsizetype ahead = qsizetype(std::min(rowsAhead, from.bottom() - pictureRow)) * picture.bytesPerLine();
            const qsizetype aheadBeneath
                = qsizetype(std::min(rowsAhead, backdrop.height() - 1 - backdropRow)) * backdrop.bytesPerLine();
            QRgb* row = pixelRow(*target, y) + piece.left();
            if (mirrored)
                overRow<true>(row, pixels, beneath, piece.width(), ahead, aheadBeneath);
            else
                overRow<false>(row, pixels, beneath, piece.width(), ahead, aheadBeneath);
        }
    }
}

} // namespace Zozodadi::PaintEffects
