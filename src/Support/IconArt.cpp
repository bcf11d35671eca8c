#include "Support/IconArt.h"

#include "Support/AppResources.h"
#include "Support/IcnsWriter.h"
#include "Support/SymbolIcons.h"
#include "Support/Theme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Zozodadi::IconArt {

namespace {

const QString productName = QStringLiteral("Zozodadi");

// Which voice colours each waveform bar, bar after bar.
constexpr std::array<int, 22> waveformPattern { 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 2, 2, 1, 1, 0, 0, 0, 3, 3, 1, 1, 0 };

// How many device pixels one unit of the painter covers.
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

// The icon's geometry is written with y growing upward from the bottom edge
// of the square; this turns it into the painter's y-down coordinates.
class UpFrame {
public:
    explicit UpFrame(const QRectF& box)
        : m_box(box)
    {
    }

    QPointF point(qreal x, qreal y) const { return { m_box.left() + x, m_box.bottom() - y }; }
    QRectF rect(qreal left, qreal bottom, qreal width, qreal height) const
    {
        return { m_box.left() + left, m_box.bottom() - bottom - height, width, height };
    }

private:
    QRectF m_box;
};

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

// Blurs an alpha mask with three box passes each way, which together come
// close to a Gaussian of deviation `sigma` pixels.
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

void waveform(QPainter& painter, const QRectF& area, int bars, qreal alpha)
{
    const qreal gap = area.width() / bars * 0.38;
    const qreal width = (area.width() - gap * (bars - 1)) / bars;
    for (int i = 0; i < bars; ++i) {
        const qreal height
            = area.height() * (0.3 + 0.5 * std::abs(std::sin(i / 2.3)) + 0.2 * std::abs(std::sin(1.7 * i)));
        QColor colour = voices[std::size_t(waveformPattern[std::size_t(i) % waveformPattern.size()])];
        colour.setAlphaF(float(alpha));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(area.left() + i * (width + gap), area.center().y() - height / 2, width, height),
            width / 2, width / 2);
        painter.fillPath(bar, colour);
    }
}

// Text set as an outline, so that it keeps its exact, fractional size under
// any transform (a font in Qt takes whole pixel sizes).
struct TextShape {
    QPainterPath path; // baseline origin at (0, 0)
    qreal width;
    qreal ascent;
    qreal descent;
};

TextShape shapeText(QFont font, const QString& text, qreal size, qreal letterSpacing = 0)
{
    constexpr int reference = 256;
    const qreal factor = size / reference;
    font.setPixelSize(reference);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing / factor);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QFontMetricsF metrics(font);
    return { QTransform::fromScale(factor, factor).map(path), metrics.horizontalAdvance(text) * factor,
        metrics.ascent() * factor, metrics.descent() * factor };
}

void fillText(QPainter& painter, const TextShape& shape, QPointF baseline, const QColor& colour)
{
    painter.fillPath(shape.path.translated(baseline), colour);
}

// The wordmark's italic face, falling back to another italic serif, then to
// the slanted text face of the system.
QFont wordFont()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(Theme::titleFamily))
        return Theme::titleItalic(12);
    QFont font = families.contains(QStringLiteral("Georgia")) ? QFont(QStringLiteral("Georgia"))
                                                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setItalic(true);
    return font;
}

// `text` centred both ways in `area` by its line box.
void word(QPainter& painter, const QString& text, const QRectF& area, qreal size, const QColor& colour)
{
    const TextShape shape = shapeText(wordFont(), text, size);
    const qreal top = area.center().y() - (shape.ascent + shape.descent) / 2;
    fillText(painter, shape, QPointF(area.center().x() - shape.width / 2, top + shape.ascent), colour);
}

// The page of the document icon, measured up from the square's bottom edge.
struct Page {
    qreal left, bottom, width, height;

    explicit Page(const QRectF& box)
        : left(0.16 * box.width())
        , bottom(0.06 * box.height())
        , width(0.68 * box.width())
        , height(0.86 * box.height())
    {
    }
    qreal right() const { return left + width; }
    qreal top() const { return bottom + height; }
    qreal fold() const { return 0.24 * width; }
};

// The page with its top-right corner cut off at 45 degrees and folded over,
// lying on a soft shadow.
void drawPage(QPainter& painter, const QRectF& box, const UpFrame& up, const Page& page)
{
    const qreal side = box.width();
    const qreal fold = page.fold();
    QPainterPath outline;
    outline.moveTo(up.point(page.left, page.bottom));
    outline.lineTo(up.point(page.right(), page.bottom));
    outline.lineTo(up.point(page.right(), page.top() - fold));
    outline.lineTo(up.point(page.right() - fold, page.top()));
    outline.lineTo(up.point(page.left, page.top()));
    outline.closeSubpath();

    // The shadow falls downward.
    drawShadow(painter, box, outline, QPointF(0, 0.008 * side), 0.02 * side, 0.3);
    QLinearGradient paper(up.point(0, page.top()), up.point(0, page.bottom));
    paper.setColorAt(0, QColor::fromRgbF(0.11f, 0.115f, 0.13f));
    paper.setColorAt(1, QColor::fromRgbF(0.07f, 0.075f, 0.085f));
    painter.fillPath(outline, paper);

    QPen edge(QColor::fromRgbF(1, 1, 1, 0.1f), std::max<qreal>(1, 0.006 * side));
    edge.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(outline, edge);

    QPainterPath corner;
    corner.moveTo(up.point(page.right() - fold, page.top()));
    corner.lineTo(up.point(page.right() - fold, page.top() - fold));
    corner.lineTo(up.point(page.right(), page.top() - fold));
    corner.closeSubpath();
    painter.fillPath(corner, QColor::fromRgbF(0.2f, 0.21f, 0.24f));
}

// The format's symbol on an accent disc in the lower half of the page; a
// symbol the bundle lacks leaves the disc empty.
void badge(QPainter& painter, const UpFrame& up, const Page& page, const QString& symbol)
{
    const qreal diameter = 0.42 * page.width;
    const QRectF disc
        = up.rect(page.left + (page.width - diameter) / 2, page.bottom + 0.1 * page.height, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(disc);
    const QFileInfo file(AppResources::resource(symbol, QStringLiteral("svg"), QStringLiteral("Icons")));
    if (!file.isFile())
        return;
    // The symbol icons leave a margin around their glyph inside their
    // square; this square makes the glyph about half the disc.
    const qreal square = 0.62 * diameter;
    SymbolIcons(file.path())
        .paint(painter, QRectF(disc.center() - QPointF(square / 2, square / 2), QSizeF(square, square)), symbol,
            background);
}

// The product name, small, spaced and faint, centred low on the page.
void caption(QPainter& painter, const UpFrame& up, const Page& page)
{
    const TextShape name = shapeText(
        Theme::text(12, QFont::DemiBold), QStringLiteral("ZOZODADI"), 0.085 * page.width, 0.01 * page.width);
    const QPointF bottomLeft = up.point(page.left + (page.width - name.width) / 2, page.bottom + 0.18 * page.height);
    fillText(painter, name, bottomLeft - QPointF(0, name.descent), QColor::fromRgbF(1, 1, 1, 0.55f));
}

void drawDocument(QPainter& painter, const QRectF& box, const QString& formatSymbol)
{
    const qreal side = box.width(); // what the badge and the caption depend on
    const UpFrame up(box);
    const Page page(box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawPage(painter, box, up, page);
    waveform(painter,
        up.rect(page.left + 0.14 * page.width, page.bottom + 0.5 * page.height, 0.72 * page.width, 0.12 * page.height),
        14, 0.75);
    word(painter, productName.right(2).toLower(),
        up.rect(page.left, page.bottom + 0.6 * page.height, page.width, 0.26 * page.height), 0.34 * page.width, accent);
    if (!formatSymbol.isEmpty() && side >= 32)
        badge(painter, up, page, formatSymbol);
    else if (side >= 64)
        caption(painter, up, page);
    painter.restore();
}

const QImage& appArtwork()
{
    static const QImage artwork = loadArtwork(
        AppResources::resource(QStringLiteral("app-icon"), QStringLiteral("png"), QStringLiteral("Reporter")));
    return artwork;
}

void drawApp(QPainter& painter, const QRectF& box)
{
    // Stretched straight from the large bitmap, fine lines would break up;
    // scaled down smoothly to the device's pixels they stay whole.
    const QImage& artwork = appArtwork();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        box, artwork.scaled(devicePixels(painter, box.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.restore();
}

[[noreturn]] void failWrite(const QString& path)
{
    throw FileError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(path)));
}

// One icon set: its ten pictures written into "<name>.iconset", then packed
// into "<name>.icns" beside it.
void writeIcns(const QString& name, const QString& folder, const std::function<Image(qreal)>& draw)
{
    const QString iconset = folder + QLatin1Char('/') + name + QLatin1String(".iconset");
    QDir(iconset).removeRecursively(); // a leftover of a failed run; if it stays, creating it fails below
    if (!QDir().mkdir(iconset))
        throw FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(iconset)));
    for (const IcnsWriter::Picture& picture : IcnsWriter::pictures()) {
        const QByteArray bytes = png(draw(picture.pixels()), picture.pixels());
        QFile file(iconset + QLatin1Char('/') + picture.fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            failWrite(file.fileName());
    }
    const QString icns = folder + QLatin1Char('/') + name + QLatin1String(".icns");
    if (!IcnsWriter::write(iconset, icns))
        failWrite(icns); // the icon set stays for a look at what went wrong
    QDir(iconset).removeRecursively();
}

} // namespace

Image::Image(qreal size, Drawing drawing)
    : m_size(size)
    , m_drawing(std::move(drawing))
{
}

void Image::draw(QPainter& painter, const QRectF& target) const
{
    if (m_drawing && !target.isEmpty())
        m_drawing(painter, target);
}

Image appIcon(qreal size)
{
    return Image(size, drawApp);
}

Image documentIcon(qreal size, const QString& formatSymbol)
{
    return Image(
        size, [formatSymbol](QPainter& painter, const QRectF& box) { drawDocument(painter, box, formatSymbol); });
}

Image documentIcon(qreal size, std::optional<FormatKind> format)
{
    return documentIcon(size, format ? format->symbol() : QString());
}

QByteArray png(const Image& image, int pixels)
{
    QImage bitmap = pixels > 0 ? QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied) : QImage();
    if (bitmap.isNull())
        throw FileError(QStringLiteral("Não foi possível desenhar o ícone em %1 pixels.").arg(pixels));
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        image.draw(painter, QRectF(0, 0, pixels, pixels));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap.convertToFormat(QImage::Format_RGBA8888)) || bytes.isEmpty())
        throw FileError(QStringLiteral("Não foi possível gravar o ícone em PNG."));
    return bytes;
}

void renderAll(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(folder)));
    writeIcns(QStringLiteral("Zozodadi"), folder, appIcon);
    writeIcns(QStringLiteral("Caderno"), folder, [](qreal size) { return documentIcon(size); });
}

QImage loadArtwork(const QString& file)
{
    QImageReader reader(file);
    const QImage artwork = reader.read();
    if (artwork.isNull())
        qFatal("%s", qUtf8Printable(QStringLiteral("Ícone Rovudoru ausente do bundle")));
    return artwork;
}

} // namespace Zozodadi::IconArt
