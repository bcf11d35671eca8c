#include "Support/ReporterAssets.h"

#include "Support/AppResources.h"
#include "Support/ReporterLayout.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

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
    static ReporterAssets assets(AppResources::resource(QStringLiteral("Reporter")));
    return assets;
}

ReporterAssets::ReporterAssets(QString reporterFolder)
    : m_folder(std::move(reporterFolder))
{
}

QImage ReporterAssets::load(const QString& name) const
{
    const QString path = m_folder + QLatin1Char('/') + name + QLatin1String(".png");
    QImageReader reader(path);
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
