// The key caps on a first start: the cache of pictures is empty and the
// pictures are made in the background, as the application makes them. A key
// is drawn without waiting for its picture: a plain cap, no shadow, and
// nothing made on the drawing thread; the cap and its shadow come once the
// picture is made. The shadow is drawn apart from the cap (a key's graphics
// effect draws it past the key), and once made the key, and with it the
// whole chassis it is cut from, before the first frame.
//
// The application's own assets (ReporterAssets::shared()) are what the keys
// draw with, so this test has a process of its own: its cache folder is set
// before they are made.

#include "Look/ArtCache.h"
#include "Look/ReporterAssets.h"
#include "Views/Styles/ReporterControlFace.h"

#include <QDir>
#include <QFuture>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

// The plain cap drawn while the key's picture is made.
constexpr QRgb plainCap = 0xFFD9D4C4;
// A key's frame on the face, design units, drawn at one unit per pixel.
constexpr QRectF cap(40, 30, 76, 64);
// Below the cap, where its drop shadow falls.
constexpr QPointF underCap(78, 30 + 64 + 2);

struct Drawn {
    QImage key;
    QImage shadow;
};

// The key with its shadow, and the shadow alone, on transparent images of
// `ratio` device pixels per unit.
Drawn draw(qreal ratio)
{
    const auto blank = [&] {
        QImage image((QSizeF(160, 130) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        return image;
    };
    Drawn drawn { blank(), blank() };
    {
        QPainter painter(&drawn.key);
        ReporterControlFace::paint(painter, cap, false, false);
    }
    {
        QPainter painter(&drawn.shadow);
        ReporterControlFace::paintShadow(painter, cap, false);
    }
    return drawn;
}

QRgb at(const QImage& image, QPointF units)
{
    return image.pixel((units * image.devicePixelRatio()).toPoint());
}

bool transparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

class KeyCapFirstStartTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_cache;
    // The makings asked for, held until the test lets them run.
    QList<std::function<void()>> m_makings;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QVERIFY2(ArtCache::standardFolder().startsWith(m_cache.path()),
            qPrintable(u"the pictures would be kept in "_s + ArtCache::standardFolder()));
        ReporterAssets::shared().setMakesInBackground(true, [this](std::function<void()> making) {
            m_makings.append(std::move(making));
            QPromise<void> done;
            done.finish();
            return done.future();
        });
    }

    void aKeyIsDrawnWithoutWaitingForItsPicture()
    {
        ReporterAssets& assets = ReporterAssets::shared();
        QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
        const QDir kept(ArtCache::standardFolder());
        for (const qreal ratio : { 1.0, 2.0 }) {
            const Drawn first = draw(ratio);
            QCOMPARE(at(first.key, cap.center()), plainCap);
            QCOMPARE(qAlpha(at(first.key, underCap)), 0);
            QVERIFY2(transparent(first.shadow), "a shadow was cast before the key's picture was made");
        }
        QVERIFY2(kept.entryList(QDir::Files).isEmpty(),
            qPrintable(u"made while drawing: "_s + kept.entryList(QDir::Files).join(u", "_s)));
        QVERIFY2(!m_makings.isEmpty(), "the key's picture was never asked for");

        for (const std::function<void()>& making : std::as_const(m_makings))
            making();
        QTRY_COMPARE(arrived.size(), m_makings.size());
        QVERIFY(!kept.entryList({ u"key-*"_s }, QDir::Files).isEmpty());
        for (const qreal ratio : { 1.0, 2.0 }) {
            const Drawn later = draw(ratio);
            QVERIFY(at(later.key, cap.center()) != plainCap);
            QVERIFY(qAlpha(at(later.key, underCap)) > 0);
            QVERIFY(qAlpha(at(later.shadow, underCap)) > 0);
            QCOMPARE(at(later.shadow, underCap), at(later.key, underCap));
        }
    }
};

QTEST_MAIN(KeyCapFirstStartTest)
#include "KeyCapFirstStartTest.moc"
