#include "Look/ReporterAssets.h"

#include "Desktop/AppResources.h"
#include "Look/ReporterLayout.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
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
    // The pictures still being made when the application object goes are
    // finished first: they paint, and painting needs what the application
    // tears down (its fonts, its paint engines' caches). Waiting in the
    // shared object's own destructor would come after that.
    static const bool waitsAtExit = [] {
        qAddPostRoutine([] { assets.m_workers.waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    return assets;
}

ReporterAssets::ReporterAssets(QString reporterFolder, QString cacheFolder)
    : m_folder(std::move(reporterFolder))
    , m_cache(std::move(cacheFolder))
{
    m_workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

ReporterAssets::~ReporterAssets()
{
    for (QFuture<void>& task : m_tasks)
        task.waitForFinished();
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

ReporterAssets::Recipe ReporterAssets::recipe(Art art)
{
    switch (art) {
    case Art::chassis:
        return { QStringLiteral("chassis"), QStringLiteral("chassis"), QStringLiteral("opaque"),
            [this]() -> const QImage& { return chassis(); } };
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
}

QByteArray ReporterAssets::cacheKey(const Recipe& recipe, QSize pixels) const
{
    return ArtCache::key(recipe.kind, recipe.cut, { path(recipe.source) }, pixels);
}

std::optional<QImage> ReporterAssets::lastMade(Art art, QSize pixels)
{
    const QMutexLocker lock(&m_madeLock);
    const auto made = m_made.constFind(int(art));
    if (made == m_made.cend() || made->first != pixels)
        return std::nullopt;
    return made->second;
}

quint64 ReporterAssets::making(Art art, QSize pixels)
{
    return (quint64(art) << 48) | (quint64(quint32(pixels.width()) & 0xFFFFFF) << 24)
        | (quint32(pixels.height()) & 0xFFFFFF);
}

void ReporterAssets::keepMade(Art art, const QImage& image, QSize pixels)
{
    const QMutexLocker lock(&m_madeLock);
    m_made.insert(int(art), { pixels, image });
}

QImage ReporterAssets::sized(Art art, QSize pixels)
{
    if (std::optional<QImage> made = lastMade(art, pixels))
        return *made;
    const Recipe made = recipe(art);
    const QByteArray key = cacheKey(made, pixels);
    if (std::optional<QImage> kept = m_cache.find(made.kind, key)) {
        keepMade(art, *kept, pixels);
        return *kept;
    }
    QImage image = made.whole();
    if (!pixels.isEmpty()) {
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(1);
    }
    // The face lies under everything and covers the design space: kept
    // opaque, it is copied onto the window as it is, without blending, and
    // drawn as read from the cache, without a pass to look for transparency.
    if (art == Art::chassis)
        image.convertTo(QImage::Format_RGB32);
    m_cache.keep(made.kind, key, image);
    keepMade(art, image, pixels);
    return image;
}

void ReporterAssets::setMakesInBackground(bool background, Runner runner)
{
    m_background = background;
    // A first start's makings decode large bitmaps for hundreds of
    // milliseconds; on Qt's shared pool they would hold the threads the
    // first frame's fills wait for.
    m_runner = runner ? std::move(runner) : [this](std::function<void()> making) {
        return QtConcurrent::run(&m_workers, std::move(making));
    };
}

std::optional<QImage> ReporterAssets::ready(Art art, QSize pixels)
{
    if (!m_background)
        return sized(art, pixels);
    if (std::optional<QImage> made = lastMade(art, pixels))
        return made;
    const quint64 asked = making(art, pixels);
    {
        const QMutexLocker lock(&m_madeLock);
        if (m_making.contains(asked))
            return std::nullopt;
    }
    const Recipe made = recipe(art);
    if (std::optional<QImage> kept = m_cache.find(made.kind, cacheKey(made, pixels))) {
        keepMade(art, *kept, pixels);
        return kept;
    }
    {
        const QMutexLocker lock(&m_madeLock);
        m_making.insert(asked);
    }
    m_tasks.removeIf([](const QFuture<void>& task) { return task.isFinished(); });
    m_tasks.append(m_runner([this, art, pixels, asked] {
        sized(art, pixels);
        {
            const QMutexLocker lock(&m_madeLock);
            m_making.remove(asked);
        }
        QMetaObject::invokeMethod(&m_arrival, &ArtArrival::made, Qt::QueuedConnection);
    }));
    return std::nullopt;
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
