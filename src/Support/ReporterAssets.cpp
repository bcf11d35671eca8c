#include "Support/ReporterAssets.h"

#include "Support/AppResources.h"
#include "Support/ReporterLayout.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

namespace Zozodadi {

namespace {

[[noreturn]] void stop(const QString& message)
{
    qFatal("%s", qUtf8Printable(message));
}

// Cuts `rect`, given in units of a picture `referenceWidth` units wide, out of
// `source`, and gives it the size `units` in design units.
QImage cut(const QImage& source, qreal referenceWidth, const QRectF& rect, const QSizeF& units)
{
    if (source.isNull())
        stop(QStringLiteral("Bitmap Rovudoru inválido"));
    const qreal scale = source.width() / referenceWidth;
    const QRectF pixels(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
    const QRect wanted = pixels.toAlignedRect().intersected(source.rect());
    if (wanted.isEmpty())
        stop(QStringLiteral("Recorte Rovudoru inválido"));
    QImage result = source.copy(wanted);
    // One ratio serves both directions of an image. Pixels rounded out
    // unevenly (artwork at an odd resolution, a rectangle past the edge) are
    // resampled to whole pixels per unit rather than let the crop's height
    // drift from the rectangle's.
    const qreal across = result.width() / units.width();
    const qreal down = result.height() / units.height();
    qreal ratio = across;
    if (!qFuzzyCompare(across, down)) {
        ratio = std::ceil(std::max(across, down));
        result = result.scaled(qRound(units.width() * ratio), qRound(units.height() * ratio), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
    }
    result.setDevicePixelRatio(ratio);
    return result;
}

// Clears what lies outside a rounded rectangle of `radius` design units.
void roundCorners(QImage& image, qreal radius)
{
    if (radius <= 0)
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Drawn in design units by a scale of our own: a painter takes no ratio
    // below 1 from its image.
    const qreal ratio = image.devicePixelRatio();
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()) / ratio);
    QPainterPath corners;
    corners.addRect(whole);
    corners.addRoundedRect(whole, radius, radius);
    image.setDevicePixelRatio(1);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.scale(ratio, ratio);
        painter.fillPath(corners, Qt::black);
    }
    image.setDevicePixelRatio(ratio);
}

} // namespace

ReporterAssets& ReporterAssets::shared()
{
    static ReporterAssets assets(AppResources::resource(QStringLiteral("Reporter")), ArtCache::standardFolder());
    return assets;
}

ReporterAssets::ReporterAssets(QString reporterFolder, QString cacheFolder)
    : m_folder(std::move(reporterFolder))
    , m_cache(std::move(cacheFolder))
{
}

QString ReporterAssets::path(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name + QLatin1String(".png");
}

QImage ReporterAssets::load(const QString& name) const
{
    QImageReader reader(path(name));
    QImage image = reader.read();
    if (image.isNull()) {
        // The chassis has its own words; the others name the missing file.
        if (name == QLatin1String("chassis"))
            stop(QStringLiteral("Material Rovudoru ausente do bundle"));
        stop(QStringLiteral("Material Rovudoru ausente do bundle: %1.png").arg(name));
    }
    return image;
}

const QImage& ReporterAssets::chassis()
{
    std::call_once(m_chassisOnce, [this] { m_chassis = load(QStringLiteral("chassis")); });
    return m_chassis;
}

const QImage& ReporterAssets::reel()
{
    std::call_once(m_reelOnce, [this] { m_reel = load(QStringLiteral("reel")); });
    return m_reel;
}

const QImage& ReporterAssets::selector()
{
    std::call_once(m_selectorOnce, [this] { m_selector = knobFace(load(QStringLiteral("knob-face"))); });
    return m_selector;
}

const QImage& ReporterAssets::key()
{
    std::call_once(m_keyOnce, [this] { m_key = crop(chassis(), QRectF(588, 770, 76, 64), 6); });
    return m_key;
}

const QImage& ReporterAssets::sliderThumb()
{
    std::call_once(
        m_thumbOnce, [this] { m_sliderThumb = crop(load(QStringLiteral("reference")), QRectF(349, 928, 25, 33), 4); });
    return m_sliderThumb;
}

QImage ReporterAssets::sized(Art art, QSize pixels)
{
    // Each art: its name in the cache, the bitmap it is made from, how it is
    // made (the cut, for those cut out of a bitmap), and the whole picture.
    struct Recipe {
        QString kind;
        QString source;
        QString cut;
        std::function<const QImage&()> whole;
    };
    const Recipe recipe = [&]() -> Recipe {
        switch (art) {
        case Art::chassis:
            return { QStringLiteral("chassis"), QStringLiteral("chassis"), QStringLiteral("opaque"),
                [this]() -> const QImage& {
                        return chassis();
                    } };
        case Art::reel:
            return { QStringLiteral("reel"), QStringLiteral("reel"), {}, [this]() -> const QImage& { return reel(); } };
        case Art::selector:
            return { QStringLiteral("selector"), QStringLiteral("knob-face"), QStringLiteral("knob 40,40,1170/1280"),
                [this]() -> const QImage& { return selector(); } };
        case Art::key:
            return { QStringLiteral("key"), QStringLiteral("chassis"), QStringLiteral("588,770,76x64 r6"),
                [this]() -> const QImage& { return key(); } };
        case Art::sliderThumb:
            break;
        }
        return { QStringLiteral("slider-thumb"), QStringLiteral("reference"), QStringLiteral("349,928,25x33 r4"),
            [this]() -> const QImage& { return sliderThumb(); } };
    }();
    const QByteArray key = ArtCache::key(recipe.kind, recipe.cut, { path(recipe.source) }, pixels);
    if (std::optional<QImage> kept = m_cache.find(recipe.kind, key))
        return *kept;
    QImage made = recipe.whole();
    if (!pixels.isEmpty()) {
        made = made.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        made.setDevicePixelRatio(1);
    }
    // The face lies under everything and covers the design space: kept
    // opaque, it is copied onto the window as it is, without blending, and
    // drawn as read from the cache, without a pass to look for transparency.
    if (art == Art::chassis)
        made.convertTo(QImage::Format_RGB32);
    m_cache.keep(recipe.kind, key, made);
    return made;
}

QImage ReporterAssets::crop(const QImage& source, const QRectF& designRect, qreal cornerRadius)
{
    QImage result = cut(source, ReporterLayout::size.width(), designRect, designRect.size());
    roundCorners(result, cornerRadius);
    return result;
}

QImage ReporterAssets::knobFace(const QImage& source)
{
    return cut(source, 1280, QRectF(40, 40, 1170, 1170), QSizeF(141, 141));
}

} // namespace Zozodadi
