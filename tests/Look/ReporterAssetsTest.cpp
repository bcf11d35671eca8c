#include "Look/ReporterAssets.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPromise>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <sys/resource.h>

using namespace Zozodadi;

namespace {

// A picture whose every pixel tells where it lies, so a test can see which
// pixels a crop took.
QImage coordinatePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

// A bundle of pictures whose pixels tell where they lie, `scale` pixels a
// unit: the face at its design size and at twice it, the key cap and the
// slider thumb on their own, the knob bitmap (1280 units) and the reel.
void writeFixtureBundle(const QString& folder, qreal scale)
{
    QDir().mkpath(folder);
    const auto write = [&](const QString& name, QSizeF units, qreal perUnit) {
        coordinatePicture(int(units.width() * perUnit), int(units.height() * perUnit))
            .save(folder + u'/' + name + QStringLiteral(".png"));
    };
    write(QStringLiteral("chassis-1x"), { 1536, 1024 }, scale);
    write(QStringLiteral("chassis"), { 1536, 1024 }, 2 * scale);
    write(QStringLiteral("key-cap"), { 76, 64 }, 2 * scale);
    write(QStringLiteral("slider-thumb"), { 25, 33 }, 2 * scale);
    write(QStringLiteral("knob-face"), { 1280, 1280 }, scale);
    write(QStringLiteral("reel"), { 303, 303 }, scale);
}

// A bundle of fixture pictures at `scale`, and a cache folder beside it,
// empty.
struct Folders {
    explicit Folders(qreal scale) { writeFixtureBundle(bundle, scale); }
    QTemporaryDir root;
    const QString bundle = root.filePath(QStringLiteral("bundle"));
    const QString cache = root.filePath(QStringLiteral("cache"));
};

// Whether the pixels of `image` lie in a file the process maps from under
// `folder` (its lines in /proc/self/maps), rather than in its own memory.
bool mappedFrom(const QImage& image, const QString& folder)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = quintptr(image.constBits());
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        if (fields.size() < 6 || range.size() != 2)
            continue;
        if (at >= range[0].toULongLong(nullptr, 16) && at < range[1].toULongLong(nullptr, 16))
            return QFile::decodeName(fields[5]).startsWith(folder);
    }
    return false;
}

// A runner that holds the makings asked for until the test runs them.
struct HeldMakings {
    QList<std::function<void()>> makings;
    ReporterAssets::Runner runner()
    {
        return [this](std::function<void()> making) {
            makings.append(std::move(making));
            QPromise<void> done;
            done.finish();
            return done.future();
        };
    }
};

// A program's first start that quits at once: the shared pictures, with an
// empty cache, are asked for and still being made when the application
// object goes.
int quitWhileMaking(int afterMs)
{
    ReporterAssets& assets = ReporterAssets::shared();
    assets.setMakesInBackground(true);
    if (assets.ready(ReporterAssets::Art::chassis, QSize(3072, 2048)) || assets.ready(ReporterAssets::Art::key)
        || assets.ready(ReporterAssets::Art::reel, QSize(606, 606))) {
        fputs("a picture was there at once: the cache was not empty\n", stderr);
        return 2;
    }
    QThread::msleep(afterMs);
    return 0;
}

// What a child process does before it is expected to stop.
int runStopCase(const QString& name, const QString& folder)
{
    ReporterAssets assets(folder);
    if (name == QLatin1String("chassis"))
        assets.whole(ReporterAssets::Art::chassis);
    else if (name == QLatin1String("small-chassis"))
        assets.sized(ReporterAssets::Art::chassis, QSize(1296, 864));
    else if (name == QLatin1String("key"))
        assets.whole(ReporterAssets::Art::key);
    else if (name == QLatin1String("reel"))
        assets.whole(ReporterAssets::Art::reel);
    else if (name == QLatin1String("selector"))
        assets.whole(ReporterAssets::Art::selector);
    else if (name == QLatin1String("null-bitmap"))
        ReporterAssets::crop(QImage(), QRectF(588, 770, 76, 64));
    else if (name == QLatin1String("crop-outside"))
        ReporterAssets::crop(coordinatePicture(1536, 1024), QRectF(1600, 770, 76, 64));
    return 0;
}

} // namespace

class ReporterAssetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A crop measures its rectangle's width x height in design units at any
    // resolution, cut from the whole face's bitmap or from a part's own
    // (its width standing for the part's); pixels rounded out of proportion
    // are resampled to whole pixels per unit (`size` then differs from the
    // pixels cut).
    void crop_data()
    {
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<qreal>("sourceWidth");
        QTest::addColumn<QRectF>("design");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QSize>("size");
        const auto face = [](qreal scale) { return (QSizeF(1536, 1024) * scale).toSize(); };
        const QRectF key(588, 770, 76, 64);
        QTest::newRow("key-1x") << face(1) << 1536.0 << key << QRect(588, 770, 76, 64) << QSize(76, 64);
        QTest::newRow("key-2x") << face(2) << 1536.0 << key << QRect(1176, 1540, 152, 128) << QSize(152, 128);
        QTest::newRow("key-half") << face(0.5) << 1536.0 << key << QRect(294, 385, 38, 32) << QSize(38, 32);
        const QRectF thumb(349, 928, 25, 33);
        QTest::newRow("thumb-2x") << face(2) << 1536.0 << thumb << QRect(698, 1856, 50, 66) << QSize(50, 66);
        // 174.5 ... 187 across and 464 ... 480.5 down: rounded out to 13 x 17,
        // which is not 25 x 33 at one ratio.
        QTest::newRow("thumb-half-rounds-out")
            << face(0.5) << 1536.0 << thumb << QRect(174, 464, 13, 17) << QSize(25, 33);
        QTest::newRow("thumb-one-and-a-half")
            << face(1.5) << 1536.0 << thumb << QRect(523, 1392, 39, 50) << QSize(50, 66);
        QTest::newRow("past-the-edge-keeps-the-inside")
            << face(1) << 1536.0 << QRectF(1500, 1000, 76, 64) << QRect(1500, 1000, 36, 24) << QSize(76, 64);
        QTest::newRow("key-cap-bitmap-2x")
            << QSize(152, 128) << 76.0 << QRectF(0, 0, 76, 64) << QRect(0, 0, 152, 128) << QSize(152, 128);
        QTest::newRow("thumb-bitmap-2x") << QSize(50, 66) << 25.0 << QRectF(0, 0, 25, 33) << QRect(0, 0, 50, 66)
                                         << QSize(50, 66);
        QTest::newRow("thumb-bitmap-1x") << QSize(25, 33) << 25.0 << QRectF(0, 0, 25, 33) << QRect(0, 0, 25, 33)
                                         << QSize(25, 33);
    }
    void crop()
    {
        QFETCH(QSize, sourceSize);
        QFETCH(qreal, sourceWidth);
        QFETCH(QRectF, design);
        QFETCH(QRect, pixels);
        QFETCH(QSize, size);
        const QImage source = coordinatePicture(sourceSize.width(), sourceSize.height());
        const QImage cut = ReporterAssets::crop(source, design, 0, sourceWidth);
        QCOMPARE(cut.size(), size);
        QCOMPARE(cut.deviceIndependentSize(), design.size());
        QCOMPARE(cut.pixel(0, 0), source.pixel(pixels.topLeft()));
        if (size == pixels.size())
            QCOMPARE(cut.pixel(cut.width() - 1, cut.height() - 1), source.pixel(pixels.bottomRight()));
    }

    // A cap cut from the opaque face gets its round corners from the cut:
    // transparent outside them, untouched inside, at any resolution.
    void cropRoundsItsCorners_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("half") << 0.5;
    }
    void cropRoundsItsCorners()
    {
        QFETCH(qreal, scale);
        const QImage source = coordinatePicture(int(1536 * scale), int(1024 * scale));
        const QRectF key(588, 770, 76, 64);
        const QImage cut = ReporterAssets::crop(source, key, 6);
        QCOMPARE(cut.deviceIndependentSize(), key.size());
        const int right = cut.width() - 1;
        const int bottom = cut.height() - 1;
        // (At half size a corner pixel reaches a sliver into the cap.)
        for (const QPoint corner : { QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom) })
            QVERIFY2(qAlpha(cut.pixel(corner)) <= 8, qPrintable(QString::number(qAlpha(cut.pixel(corner)))));
        // One unit in along an edge the cap is whole, and so is its middle.
        const int unit = int(std::ceil(scale));
        for (const QPoint inside :
            { QPoint(right / 2, 0), QPoint(0, bottom / 2), QPoint(unit, bottom / 2), QPoint(right / 2, bottom / 2) }) {
            QCOMPARE(qAlpha(cut.pixel(inside)), 255);
            QCOMPARE(cut.pixel(inside), source.pixel(QPoint(588, 770) * scale + inside));
        }
    }

    void knobFace_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("1280") << 1280 << QRect(40, 40, 1170, 1170);
        QTest::newRow("2560") << 2560 << QRect(80, 80, 2340, 2340);
        QTest::newRow("640") << 640 << QRect(20, 20, 585, 585);
    }
    void knobFace()
    {
        QFETCH(int, width);
        QFETCH(QRect, pixels);
        const QImage source = coordinatePicture(width, width);
        const QImage face = ReporterAssets::knobFace(source);
        QCOMPARE(face.size(), pixels.size());
        QCOMPARE(face.pixel(0, 0), source.pixel(pixels.topLeft()));
        QCOMPARE(face.pixel(face.width() - 1, face.height() - 1), source.pixel(pixels.bottomRight()));
        QCOMPARE(face.deviceIndependentSize(), QSizeF(141, 141));
    }

    // 1x and 2x artwork give the same whole pictures in design units: the
    // key cap and the slider thumb from their own bitmaps with their round
    // corners, the knob face cut from its bitmap, the reel as it is, and
    // the face from the bitmap that holds the size asked.
    void wholePicturesAtAnyResolution_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void wholePicturesAtAnyResolution()
    {
        QFETCH(qreal, scale);
        QTemporaryDir root;
        writeFixtureBundle(root.path(), scale);
        ReporterAssets assets(root.path());

        const QImage key = assets.whole(ReporterAssets::Art::key);
        QCOMPARE(key.size(), QSize(152, 128) * scale);
        QCOMPARE(key.deviceIndependentSize(), QSizeF(76, 64));
        QCOMPARE(qAlpha(key.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(key.pixel(key.width() / 2, key.height() / 2)), 255);
        const QImage thumb = assets.whole(ReporterAssets::Art::sliderThumb);
        QCOMPARE(thumb.deviceIndependentSize(), QSizeF(25, 33));
        QCOMPARE(qAlpha(thumb.pixel(0, 0)), 0);
        const QPoint middle(12, 16);
        QCOMPARE(thumb.pixel(middle * 2 * scale), coordinatePicture(100, 100).pixel(middle * 2 * scale));
        QCOMPARE(assets.whole(ReporterAssets::Art::selector).deviceIndependentSize(), QSizeF(141, 141));
        QCOMPARE(assets.whole(ReporterAssets::Art::selector).size(), QSize(1170, 1170) * scale);
        QCOMPARE(assets.whole(ReporterAssets::Art::reel).size(), QSize(303, 303) * scale);
        QCOMPARE(assets.whole(ReporterAssets::Art::chassis, QSize(1296, 864)).size(), QSize(1536, 1024) * scale);
        QCOMPARE(assets.whole(ReporterAssets::Art::chassis).size(), QSize(3072, 2048) * scale);
    }

    // A picture of the face is made from the smallest of its bitmaps that
    // is at least its size (the design size's, or twice it), or from the
    // largest: a first start at one pixel a point decodes a quarter of the
    // pixels the larger one has. Told apart by their colours.
    void aFaceIsMadeFromTheSmallestBitmapThatHoldsIt_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<bool>("fromDesignSize");
        QTest::newRow("a window at one pixel a point") << QSize(1296, 864) << true;
        QTest::newRow("the design size") << QSize(1536, 1024) << true;
        QTest::newRow("a pixel wider") << QSize(1537, 1024) << false;
        QTest::newRow("a pixel taller") << QSize(1536, 1025) << false;
        QTest::newRow("twice the design size") << QSize(3072, 2048) << false;
        QTest::newRow("past twice") << QSize(4000, 2667) << false;
        QTest::newRow("its own size") << QSize() << false;
    }
    void aFaceIsMadeFromTheSmallestBitmapThatHoldsIt()
    {
        QFETCH(QSize, pixels);
        QFETCH(bool, fromDesignSize);
        QTemporaryDir root;
        const auto plain = [&](const QString& name, QSize size, QColor colour) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(root.filePath(name + QStringLiteral(".png"))));
        };
        plain(QStringLiteral("chassis-1x"), QSize(1536, 1024), Qt::red);
        plain(QStringLiteral("chassis"), QSize(3072, 2048), Qt::blue);
        ReporterAssets assets(root.path());
        const QImage made = assets.sized(ReporterAssets::Art::chassis, pixels);
        QCOMPARE(made.size(), pixels.isEmpty() ? QSize(3072, 2048) : pixels);
        QCOMPARE(
            made.pixelColor(made.width() / 2, made.height() / 2), fromDesignSize ? QColor(Qt::red) : QColor(Qt::blue));
    }

    // A sized picture measures exactly what was asked; the next program
    // reads it from the cache as it was made, and a changed bitmap is made
    // again, never taken from the old one's entry.
    void sizedPicturesAreKept()
    {
        const Folders folders(1);
        const QSize face(1120, 747);
        QImage made;
        {
            ReporterAssets assets(folders.bundle, folders.cache);
            made = assets.sized(ReporterAssets::Art::chassis, face);
            QCOMPARE(made.size(), face);
            QCOMPARE(made.devicePixelRatio(), 1.0);
            const QImage key = assets.sized(ReporterAssets::Art::key);
            QCOMPARE(key, assets.whole(ReporterAssets::Art::key));
            QCOMPARE(key.devicePixelRatio(), 2.0);
            QCOMPARE(assets.sized(ReporterAssets::Art::reel, QSize(151, 151)).size(), QSize(151, 151));
        }
        QCOMPARE(QDir(folders.cache).entryList(QDir::Files).size(), 3);
        {
            ReporterAssets again(folders.bundle, folders.cache);
            QCOMPARE(again.sized(ReporterAssets::Art::chassis, face), made);
            QCOMPARE(again.sized(ReporterAssets::Art::key).devicePixelRatio(), 2.0);
        }
        // The same bitmap, inverted: what is shown must follow it.
        QImage inverted(folders.bundle + QStringLiteral("/chassis-1x.png"));
        inverted.invertPixels();
        QVERIFY(inverted.save(folders.bundle + QStringLiteral("/chassis-1x.png")));
        ReporterAssets changed(folders.bundle, folders.cache);
        const QImage remade = changed.sized(ReporterAssets::Art::chassis, face);
        QCOMPARE(remade.size(), face);
        QVERIFY(remade != made);
        // Scaling averages: inverted in, inverted out, give or take rounding.
        const QRgb before = made.pixel(500, 300), after = remade.pixel(500, 300);
        QVERIFY(std::abs(qRed(before) + qRed(after) - 255) <= 2);
        QVERIFY(std::abs(qBlue(before) + qBlue(after) - 255) <= 2);
    }

    // What a making leaves in memory is what a later start reads from the
    // cache: the picture as the cache's file maps it, not the copy made,
    // and none of the bitmaps it was made from. Made directly and in the
    // background; without a cache to keep it in, the picture made is kept.
    void aMakingKeepsOnlyWhatTheCacheHolds()
    {
        const Folders folders(1);
        ReporterAssets assets(folders.bundle, folders.cache);
        const QImage face = assets.sized(ReporterAssets::Art::chassis, QSize(1120, 747));
        QVERIFY2(mappedFrom(face, folders.cache), "the face made is held in the process's own memory");
        QVERIFY2(!assets.holdsBitmaps(), "the face's bitmap is still held");

        assets.setMakesInBackground(true);
        QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
        QVERIFY(!assets.ready(ReporterAssets::Art::selector, QSize(119, 119)));
        QVERIFY(!assets.ready(ReporterAssets::Art::key));
        QTRY_COMPARE(arrived.size(), 2);
        QTRY_VERIFY2(!assets.holdsBitmaps(), "the bitmaps outlive the makings");
        for (const std::optional<QImage>& made :
            { assets.ready(ReporterAssets::Art::selector, QSize(119, 119)), assets.ready(ReporterAssets::Art::key) }) {
            QVERIFY(made);
            QVERIFY2(mappedFrom(*made, folders.cache),
                "a picture made in the background is held in the process's own memory");
        }

        ReporterAssets nowhere(folders.bundle);
        const QImage reel = nowhere.sized(ReporterAssets::Art::reel, QSize(151, 151));
        QCOMPARE(reel.size(), QSize(151, 151));
        QCOMPARE(nowhere.sized(ReporterAssets::Art::reel, QSize(151, 151)).cacheKey(), reel.cacheKey());
        QVERIFY(!nowhere.holdsBitmaps());
    }

    // An art asked at many sizes while it is made (a window dragged through
    // them) is made next at the last size asked only, and the sizes passed
    // over are never made.
    void aDragMakesTheSizeItStopsAt()
    {
        const Folders folders(1);
        ReporterAssets assets(folders.bundle, folders.cache);
        HeldMakings held;
        assets.setMakesInBackground(true, held.runner());
        QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
        QVERIFY(!assets.ready(ReporterAssets::Art::chassis, QSize(1296, 864)));
        for (int width = 1300; width <= 1400; width += 10)
            QVERIFY(!assets.ready(ReporterAssets::Art::chassis, QSize(width, width * 2 / 3)));
        QCOMPARE(held.makings.size(), 1);
        held.makings.takeFirst()();
        QTRY_COMPARE(arrived.size(), 1);
        QVERIFY(held.makings.isEmpty());
        QCOMPARE(QDir(folders.cache).entryList(QDir::Files).size(), 1);
        QCOMPARE(assets.ready(ReporterAssets::Art::chassis, QSize(1400, 933))->size(), QSize(1400, 933));

        // Asked again at a size of before, once the making is over, it is made anew.
        QVERIFY(!assets.ready(ReporterAssets::Art::chassis, QSize(1296, 864)));
        QCOMPARE(held.makings.size(), 1);
        held.makings.takeFirst()();
        QCOMPARE(assets.ready(ReporterAssets::Art::chassis, QSize(1296, 864))->size(), QSize(1296, 864));
    }

    // Making in the background, a picture that is neither made nor in the
    // cache is not waited for: ready() answers at once with none, the
    // picture is made on a worker thread, the arrival says so, and ready()
    // then gives what sized() gives. One asked again while it is made is
    // made once. Found in the cache, it is there at once; without making
    // in the background, ready() makes it there and then.
    void readyMakesInTheBackground()
    {
        const Folders folders(2);
        const QSize face(1120, 747);
        {
            ReporterAssets assets(folders.bundle, folders.cache);
            assets.setMakesInBackground(true);
            QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
            QVERIFY(!assets.ready(ReporterAssets::Art::chassis, face));
            QVERIFY(!assets.ready(ReporterAssets::Art::chassis, face));
            QVERIFY(!assets.ready(ReporterAssets::Art::key));
            QTRY_COMPARE(arrived.size(), 2);
            const std::optional<QImage> chassis = assets.ready(ReporterAssets::Art::chassis, face);
            QVERIFY(chassis);
            QCOMPARE(chassis->size(), face);
            QCOMPARE(chassis->format(), QImage::Format_RGB32);
            QCOMPARE(*chassis, assets.sized(ReporterAssets::Art::chassis, face));
            QCOMPARE(assets.ready(ReporterAssets::Art::key)->deviceIndependentSize(), QSizeF(76, 64));
            QCOMPARE(arrived.size(), 2);
        }
        QCOMPARE(QDir(folders.cache).entryList(QDir::Files).size(), 2);
        {
            ReporterAssets again(folders.bundle, folders.cache);
            again.setMakesInBackground(true);
            QVERIFY(again.ready(ReporterAssets::Art::chassis, face));
        }
        ReporterAssets plain(folders.bundle);
        QCOMPARE(plain.ready(ReporterAssets::Art::reel, QSize(151, 151))->size(), QSize(151, 151));
    }

    // The pictures are made on threads of their own, never on Qt's shared
    // pool: Qt's own drawing hands large fills, scalings and conversions to
    // that pool and waits for them, so a first start whose makings held it
    // kept the window black until the large bitmaps were decoded. Here every
    // thread of the pool is held while the pictures are made (small
    // bitmaps, which Qt scales without the pool).
    void makingLeavesQtsPoolFree()
    {
        QTemporaryDir root;
        const QString bundle = root.filePath(QStringLiteral("bundle"));
        writeFixtureBundle(bundle, 0.25);
        QThreadPool* shared = QThreadPool::globalInstance();
        QSemaphore held;
        const auto letGo = qScopeGuard([&] {
            held.release(shared->maxThreadCount());
            shared->waitForDone();
        });
        for (int i = 0; i < shared->maxThreadCount(); ++i)
            shared->start([&held] { held.acquire(); });
        QCOMPARE(shared->activeThreadCount(), shared->maxThreadCount());

        ReporterAssets assets(bundle, root.filePath(QStringLiteral("cache")));
        assets.setMakesInBackground(true);
        QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
        QVERIFY(!assets.ready(ReporterAssets::Art::chassis, QSize(300, 200)));
        QVERIFY(!assets.ready(ReporterAssets::Art::key));
        QTRY_VERIFY2_WITH_TIMEOUT(
            arrived.size() == 2, "the pictures were not made while Qt's thread pool was busy", 20000);
        QCOMPARE(assets.ready(ReporterAssets::Art::chassis, QSize(300, 200))->size(), QSize(300, 200));
    }

    // Quitting while the pictures of a first start are still being made
    // ends cleanly: they are finished before the application object tears
    // down what painting needs, as a quit at once after a first start does.
    void quittingWhileMakingEndsCleanly()
    {
        QTemporaryDir caches;
        // The application goes before the making, during it, and as it ends.
        for (int run = 0; run < 8; ++run) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), caches.filePath(QString::number(run)));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--quit-while-making"), QString::number(run * 40) });
            QVERIFY2(child.waitForFinished(60000), "the program did not end");
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                qPrintable(QString::fromLocal8Bit(child.readAll())));
        }
    }

    // A packaging fault stops the program with its message.
    void stops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("Material Rovudoru ausente do bundle");
        QTest::newRow("chassis-missing") << QStringLiteral("chassis") << QStringLiteral("empty") << missing;
        QTest::newRow("chassis-undecodable") << QStringLiteral("chassis") << QStringLiteral("garbage") << missing;
        QTest::newRow("small-chassis-missing") << QStringLiteral("small-chassis") << QStringLiteral("empty") << missing;
        QTest::newRow("key-cap-missing") << QStringLiteral("key") << QStringLiteral("empty")
                                         << QStringLiteral("Material Rovudoru ausente do bundle: key-cap.png");
        QTest::newRow("reel-missing") << QStringLiteral("reel") << QStringLiteral("empty")
                                      << QStringLiteral("Material Rovudoru ausente do bundle: reel.png");
        QTest::newRow("knob-face-missing") << QStringLiteral("selector") << QStringLiteral("empty")
                                           << QStringLiteral("Material Rovudoru ausente do bundle: knob-face.png");
        QTest::newRow("no-pixel-image") << QStringLiteral("null-bitmap") << QStringLiteral("empty")
                                        << QStringLiteral("Bitmap Rovudoru inválido");
        QTest::newRow("crop-leaves-nothing")
            << QStringLiteral("crop-outside") << QStringLiteral("empty") << QStringLiteral("Recorte Rovudoru inválido");
    }
    void stops()
    {
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        QTemporaryDir root;
        if (fixture == QLatin1String("garbage")) {
            QFile file(root.filePath(QStringLiteral("chassis.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x89PNG but not really");
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        child.setProcessEnvironment(environment);
        // The stop aborts on purpose; no core file is wanted from it.
        child.setChildProcessModifier([] {
            const rlimit none { 0, 0 };
            setrlimit(RLIMIT_CORE, &none);
        });
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--stop-case"), name, root.path() });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList lines = QString::fromUtf8(child.readAllStandardError()).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(message), qPrintable(lines.join(QLatin1Char('|'))));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--stop-case") == 0) {
        QGuiApplication app(argc, argv);
        return runStopCase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--quit-while-making") == 0) {
        QGuiApplication app(argc, argv);
        return quitWhileMaking(QByteArray(argv[2]).toInt());
    }
    QGuiApplication app(argc, argv);
    ReporterAssetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ReporterAssetsTest.moc"
