#include "Look/ReporterAssets.h"

#include "Desktop/AppResources.h"
#include "Look/ReporterLayout.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace Zozodadi {

namespace {

// How far below the program's other threads a making runs (nice).
constexpr int makingNiceness = 10;

// Puts the calling thread below the window's own: a making yields the
// processor to the window's drawing, and still goes on when every core is
// busy, as it would not at the idle priority (a first start beside a build
// would keep its plain face). A system that refuses leaves it as it was.
void yieldToTheWindow()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), makingNiceness);
}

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
        // The face has its own words; the others name the missing file.
        if (name.startsWith(QLatin1String("chassis")))
            stop(QStringLiteral("Material Rovudoru ausente do bundle"));
        stop(QStringLiteral("Material Rovudoru ausente do bundle: %1.png").arg(name));
    }
    return image;
}

QImage ReporterAssets::bitmap(const QString& name)
{
    std::promise<QImage> reading;
    std::shared_future<QImage> read;
    bool reads = false;
    {
        const QMutexLocker lock(&m_lock);
        const auto found = m_bitmaps.constFind(name);
        if (found != m_bitmaps.cend()) {
            read = *found;
        } else {
            read = reading.get_future().share();
            m_bitmaps.insert(name, read);
            reads = true;
        }
    }
    // The first making to ask reads it, outside the lock; the others wait
    // for that reading instead of decoding the same bitmap beside it.
    if (reads)
        reading.set_value(load(name));
    return read.get();
}

void ReporterAssets::letGoOfBitmaps()
{
    // Freed once the lock is let go: a large bitmap's memory takes a while
    // to give back, and the drawing thread may be waiting for the lock.
    QHash<QString, std::shared_future<QImage>> going;
    const QMutexLocker lock(&m_lock);
    if (m_queued.isEmpty() && m_direct == 0)
        going.swap(m_bitmaps);
}

bool ReporterAssets::holdsBitmaps()
{
    const QMutexLocker lock(&m_lock);
    return !m_bitmaps.isEmpty();
}

ReporterAssets::Recipe ReporterAssets::recipe(Art art, QSize pixels) const
{
    // The face's bitmaps, the smaller first: a picture is made from the
    // smallest that is at least its size, which is most often the one at
    // the design size.
    static constexpr struct {
        const char* name;
        QSizeF size;
    } faces[] = { { "chassis-1x", ReporterLayout::size }, { "chassis", ReporterLayout::size * 2 } };
    switch (art) {
    case Art::chassis: {
        const auto* face = std::find_if(std::cbegin(faces), std::cend(faces) - 1, [&](const auto& each) {
            return !pixels.isEmpty() && pixels.width() <= each.size.width() && pixels.height() <= each.size.height();
        });
        return { QStringLiteral("chassis"), QString::fromLatin1(face->name), QStringLiteral("opaque"),
            [](const QImage& bitmap) { return bitmap; } };
    }
    case Art::reel:
        return { QStringLiteral("reel"), QStringLiteral("reel"), {}, [](const QImage& bitmap) { return bitmap; } };
    case Art::selector:
        return { QStringLiteral("selector"), QStringLiteral("knob-face"), QStringLiteral("knob 40,40,1170/1280"),
            [](const QImage& bitmap) { return knobFace(bitmap); } };
    case Art::key:
        return { QStringLiteral("key"), QStringLiteral("key-cap"), QStringLiteral("76x64 r6"),
            [](const QImage& bitmap) { return crop(bitmap, QRectF(0, 0, 76, 64), 6, 76); } };
    case Art::sliderThumb:
        break;
    }
    return { QStringLiteral("slider-thumb"), QStringLiteral("slider-thumb"), QStringLiteral("25x33 r4"),
        [](const QImage& bitmap) { return crop(bitmap, QRectF(0, 0, 25, 33), 4, 25); } };
}

QImage ReporterAssets::whole(Art art, QSize pixels)
{
    const Recipe made = recipe(art, pixels);
    return made.whole(load(made.source));
}

QByteArray ReporterAssets::cacheKey(const Recipe& recipe, QSize pixels) const
{
    return ArtCache::key(recipe.kind, recipe.cut, { path(recipe.source) }, pixels);
}

std::optional<QImage> ReporterAssets::lastMade(Art art, QSize pixels)
{
    const QMutexLocker lock(&m_lock);
    const auto made = m_made.constFind(int(art));
    if (made == m_made.cend() || made->first != pixels)
        return std::nullopt;
    return made->second;
}

void ReporterAssets::keepMade(Art art, const QImage& image, QSize pixels)
{
    // The picture it replaces goes after the lock, as the bitmaps do.
    std::pair<QSize, QImage> replaced { pixels, image };
    const QMutexLocker lock(&m_lock);
    std::swap(m_made[int(art)], replaced);
}

QImage ReporterAssets::sized(Art art, QSize pixels)
{
    if (std::optional<QImage> made = lastMade(art, pixels))
        return *made;
    const Recipe made = recipe(art, pixels);
    const QByteArray key = cacheKey(made, pixels);
    if (std::optional<QImage> kept = m_cache.find(made.kind, key)) {
        keepMade(art, *kept, pixels);
        return *kept;
    }
    {
        const QMutexLocker lock(&m_lock);
        ++m_direct;
    }
    QImage image = made.whole(bitmap(made.source));
    {
        const QMutexLocker lock(&m_lock);
        --m_direct;
    }
    letGoOfBitmaps();
    if (!pixels.isEmpty()) {
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(1);
    }
    // The face lies under everything and covers the design space: kept
    // opaque, it is copied onto the window as it is, without blending, and
    // drawn as read from the cache, without a pass to look for transparency.
    if (art == Art::chassis)
        image.convertTo(QImage::Format_RGB32);
    // Held as the cache holds it: the pages of its file, which the system
    // can take back and read again, and the same memory a later start
    // holds; the picture made goes with this scope.
    if (std::optional<QImage> kept = m_cache.keep(made.kind, key, image))
        image = *kept;
    keepMade(art, image, pixels);
    return image;
}

void ReporterAssets::setMakesInBackground(bool background, Runner runner)
{
    m_background = background;
    // A first start's makings decode bitmaps for tens of milliseconds; on
    // Qt's shared pool they would hold the threads the first frame's fills
    // wait for. Beside a window being resized, whose first frame at a new
    // size asks for them, they took the processor from its drawing.
    m_runner = runner ? std::move(runner) : [this](std::function<void()> making) {
        return QtConcurrent::run(&m_workers, [making = std::move(making)] {
            yieldToTheWindow();
            making();
        });
    };
}

std::optional<QImage> ReporterAssets::ready(Art art, QSize pixels)
{
    if (!m_background)
        return sized(art, pixels);
    if (std::optional<QImage> made = lastMade(art, pixels))
        return made;
    {
        // While this art is made at another size, this one is the next
        // wanted: a window dragged through sizes makes the one it stops at,
        // not each it passed.
        const QMutexLocker lock(&m_lock);
        if (m_queued.contains(int(art))) {
            m_wanted.insert(int(art), pixels);
            return std::nullopt;
        }
    }
    const Recipe made = recipe(art, pixels);
    if (std::optional<QImage> kept = m_cache.find(made.kind, cacheKey(made, pixels))) {
        keepMade(art, *kept, pixels);
        return kept;
    }
    {
        const QMutexLocker lock(&m_lock);
        m_wanted.insert(int(art), pixels);
        m_queued.insert(int(art));
    }
    m_tasks.removeIf([](const QFuture<void>& task) { return task.isFinished(); });
    m_tasks.append(m_runner([this, art] { makeWanted(art); }));
    return std::nullopt;
}

void ReporterAssets::makeWanted(Art art)
{
    // Each pass makes the size wanted as it begins; one asked during it is
    // made by the next pass.
    for (bool done = false; !done;) {
        QSize pixels;
        {
            const QMutexLocker lock(&m_lock);
            pixels = m_wanted.value(int(art));
        }
        sized(art, pixels);
        {
            const QMutexLocker lock(&m_lock);
            done = m_wanted.value(int(art)) == pixels;
            if (done)
                m_queued.remove(int(art));
        }
        QMetaObject::invokeMethod(&m_arrival, &ArtArrival::made, Qt::QueuedConnection);
    }
    letGoOfBitmaps();
}

QImage ReporterAssets::crop(const QImage& source, const QRectF& designRect, qreal cornerRadius, qreal sourceWidth)
{
    QImage result = cut(source, sourceWidth, designRect, designRect.size());
    roundCorners(result, cornerRadius);
    return result;
}

QImage ReporterAssets::knobFace(const QImage& source)
{
    return cut(source, 1280, QRectF(40, 40, 1170, 1170), QSizeF(141, 141));
}

} // namespace Zozodadi
