// The tape-deck bitmaps as the build renders them into the application folder:
// their sizes, and whether each fixed element of the face has the colour that
// what code draws over it needs in order to be read.
#include "ArtworkSampling.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace ArtworkSampling;

namespace {

QString reporterPath(const QString& name)
{
    return QStringLiteral(ZOZODADI_APP_DIR "/Resources/Zozodadi_Zozodadi.bundle/Reporter/") + name
        + QStringLiteral(".png");
}

QImage loadBitmap(const QString& name)
{
    QImage image(reporterPath(name));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A cut in design units out of a face bitmap, as the deck cuts its key and thumb.
QImage designCrop(const QImage& face, const QRectF& design)
{
    return face.copy(pixels(face, design));
}

} // namespace

class ReporterArtworkTest : public QObject {
    Q_OBJECT

private:
    QImage m_chassis;
    QImage m_smallChassis;

private Q_SLOTS:
    void initTestCase()
    {
        m_chassis = loadBitmap(QStringLiteral("chassis"));
        m_smallChassis = loadBitmap(QStringLiteral("chassis-1x"));
        QVERIFY2(!m_chassis.isNull(), qPrintable(reporterPath(QStringLiteral("chassis"))));
        QVERIFY2(!m_smallChassis.isNull(), qPrintable(reporterPath(QStringLiteral("chassis-1x"))));
    }

    void bitmapsHaveTheirPixelSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("chassis") << QStringLiteral("chassis") << QSize(3072, 2048);
        QTest::newRow("chassis-1x") << QStringLiteral("chassis-1x") << QSize(1536, 1024);
        QTest::newRow("key-cap") << QStringLiteral("key-cap") << QSize(152, 128);
        QTest::newRow("slider-thumb") << QStringLiteral("slider-thumb") << QSize(50, 66);
        QTest::newRow("knob-face") << QStringLiteral("knob-face") << QSize(640, 640);
        QTest::newRow("reel") << QStringLiteral("reel") << QSize(606, 606);
        QTest::newRow("app-icon") << QStringLiteral("app-icon") << QSize(1024, 1024);
    }

    void bitmapsHaveTheirPixelSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QCOMPARE(QImage(reporterPath(name)).size(), size);
    }

    // Each row: a frame of the face, the colour code draws there, and the
    // contrast that colour needs (4.5 for text, 3 for marks), reached by
    // nearly all of the frame (screws, rules and printed ticks aside).
    void faceReadsUnderWhatIsDrawnOnIt_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<double>("minimumContrast");
        QTest::addColumn<double>("share");
        struct Row {
            QString name;
            QRectF frame;
            QColor foreground;
            double minimumContrast;
            double share;
        };
        QList<Row> rows;

        const QColor ink(0x242521);
        const QColor inkDim(0x68645B);
        rows.append({ QStringLiteral("key cap face under the key symbol"), QRectF(600, 782, 52, 38), ink, 4.5, 1.0 });
        rows.append(
            { QStringLiteral("key cap skirt inside the fixed edges"), QRectF(590, 772, 72, 60), ink, 3.0, 1.0 });
        rows.append({ QStringLiteral("counter window under the digits"), QRectF(417.5, 653, 92, 32), QColor(0xD8D2BB),
            4.5, 1.0 });
        rows.append({ QStringLiteral("counter legend"), QRectF(420, 696, 81, 18), QColor(0xB6B19F), 4.5, 1.0 });
        rows.append(
            { QStringLiteral("VU face under the needle"), QRectF(100, 600, 246, 120), QColor(0x1C1C18), 3.0, 0.9 });
        rows.append({ QStringLiteral("label plate"), QRectF(392, 763, 151, 76), inkDim, 4.5, 0.98 });
        rows.append(
            { QStringLiteral("title plate under the notebook picker"), QRectF(107, 49, 652, 49), ink, 7.0, 0.97 });
        rows.append({ QStringLiteral("paper page"), QRectF(978, 178, 490, 662), inkDim, 4.5, 0.99 });
        rows.append({ QStringLiteral("tool row"), QRectF(981, 135, 485, 36), ink, 7.0, 0.99 });
        rows.append({ QStringLiteral("status line"), QRectF(991, 846, 480, 30), inkDim, 4.5, 1.0 });
        for (int i = 0; i < 3; ++i) {
            rows.append({ QStringLiteral("page key %1").arg(i + 1),
                QRectF(960 + 183 * i + 12, 80 + 10, 179 - 24, 47 - 20), inkDim, 4.5, 1.0 });
        }
        rows.append({ QStringLiteral("wordmark band"), QRectF(650, 8, 236, 30), QColor(0xDEDEDA), 4.5, 1.0 });
        rows.append({ QStringLiteral("wordmark tail"), QRectF(650, 8, 236, 30), QColor(0x8AB4D4), 4.5, 1.0 });
        rows.append({ QStringLiteral("settings gear"), QRectF(1467, 8, 36, 30), QColor(0xCAC9C3), 4.5, 1.0 });
        rows.append(
            { QStringLiteral("player strip under the time"), QRectF(55, 924, 1428, 52), QColor(0xABD2EA), 4.5, 1.0 });
        rows.append({ QStringLiteral("player strip under the slider ticks"), QRectF(55, 924, 1428, 52),
            QColor(0xA09D92), 3.0, 1.0 });
        rows.append({ QStringLiteral("player strip under the speaker glyph"), QRectF(55, 924, 1428, 52),
            QColor(0xC5C1B7), 4.5, 1.0 });

        // Both faces: most windows show the one at the design size.
        for (const bool small : { false, true }) {
            for (const Row& row : std::as_const(rows)) {
                const QString name = small ? row.name + QStringLiteral(" (design size)") : row.name;
                QTest::newRow(qPrintable(name))
                    << small << row.frame << row.foreground << row.minimumContrast << row.share;
            }
        }
    }

    void faceReadsUnderWhatIsDrawnOnIt()
    {
        QFETCH(bool, small);
        QFETCH(QRectF, frame);
        QFETCH(QColor, foreground);
        QFETCH(double, minimumContrast);
        QFETCH(double, share);

        const Coverage measured = coverage(small ? m_smallChassis : m_chassis, frame, foreground, minimumContrast);
        QVERIFY2(measured.passing >= share,
            qPrintable(QStringLiteral("%1% of the frame reaches %2:1 (mean colour %3)")
                           .arg(measured.passing * 100, 0, 'f', 1)
                           .arg(minimumContrast)
                           .arg(measured.mean.name())));
    }

    // The needle turns from -45 to +45 degrees about (223, 780); along its
    // sweep, between the pivot housing and the printed scale, it must show.
    void needleSweepIsLight()
    {
        const QColor needle(0x1C1C18);
        int samples = 0;
        int readable = 0;
        for (int degrees = -45; degrees <= 45; ++degrees) {
            const double a = degrees * std::numbers::pi / 180;
            for (int r = 60; r <= 118; r += 2) {
                const QPointF point(223 + r * std::sin(a), 780 - r * std::cos(a));
                const QRect at = pixels(m_chassis, QRectF(point, QSizeF(0.5, 0.5)));
                ++samples;
                readable += contrast(composited(m_chassis.pixel(at.topLeft())), needle) >= 3 ? 1 : 0;
            }
        }
        QVERIFY2(readable >= samples * 0.9, qPrintable(QStringLiteral("%1 of %2").arg(readable).arg(samples)));
    }

    // Every key face is cut from the cap at 588,770: an ivory cap that fills
    // its rectangle (the cut clears its round corners, ReporterAssets).
    void keyCapFillsItsCrop()
    {
        const QImage key = designCrop(m_chassis, QRectF(588, 770, 76, 64));
        QCOMPARE(key.size(), QSize(152, 128));
        // The bundle's own key cap is that cut, pixel for pixel.
        QCOMPARE(loadBitmap(QStringLiteral("key-cap")), key);
        const int right = key.width() - 1;
        const int bottom = key.height() - 1;
        for (const QPoint edge :
            { QPoint(right / 2, 0), QPoint(right / 2, bottom), QPoint(0, bottom / 2), QPoint(right, bottom / 2) }) {
            QVERIFY2(
                qAlpha(key.pixel(edge)) == 255, qPrintable(QStringLiteral("edge %1,%2").arg(edge.x()).arg(edge.y())));
        }
        QVERIFY(luminance(QColor(key.pixel(right / 2, bottom / 2))) > 0.7);
    }

    // The chassis is opaque everywhere, the corners of the key the caps are
    // cut from included: the window shows nowhere through the face.
    void chassisIsOpaqueEverywhere()
    {
        for (int y = 0; y < m_chassis.height(); y += 7) {
            for (int x = 0; x < m_chassis.width(); x += 7) {
                if (qAlpha(m_chassis.pixel(x, y)) != 255)
                    QFAIL(qPrintable(QStringLiteral("transparent pixel at %1,%2").arg(x).arg(y)));
            }
        }
        const QRect keyCap = pixels(m_chassis, QRectF(588, 770, 76, 64));
        for (const QPoint corner : { keyCap.topLeft(), keyCap.topRight(), keyCap.bottomLeft(), keyCap.bottomRight(),
                 pixels(m_chassis, QRectF(589, 771, 0.5, 0.5)).topLeft() })
            QCOMPARE(qAlpha(m_chassis.pixel(corner)), 255);
    }

    // The slider thumb is cut from the face with the thumb drawn on the
    // player strip at 349,928 (reference.svg over chassis.svg): opaque in
    // its middle, it stands out from the strip it slides on.
    void sliderThumbStandsOutFromItsStrip()
    {
        const QImage thumb = loadBitmap(QStringLiteral("slider-thumb"));
        QCOMPARE(qAlpha(thumb.pixel(25, 33)), 255);
        const QColor cap = coverage(thumb, QRectF(3, 12, 6, 10), Qt::black, 1, 25).mean;
        const QColor strip = coverage(m_chassis, QRectF(400, 930, 200, 40), Qt::black, 1).mean;
        QVERIFY(contrast(cap, strip) >= 3);
    }

    // The knob face (the square 40,40,1170 of a 1280-unit bitmap) must let the
    // dark pointer read at every angle between the radii it is drawn at.
    void knobFaceCarriesThePointerAtEveryAngle()
    {
        const QImage knob = loadBitmap(QStringLiteral("knob-face"));
        const double unit = knob.width() / 1280.0;
        const QColor pointer(0x26251F);
        for (int sector = 0; sector < 36; ++sector) {
            int samples = 0;
            int readable = 0;
            for (double degrees = sector * 10; degrees < sector * 10 + 10; degrees += 0.5) {
                const double a = degrees * std::numbers::pi / 180;
                for (double r = 380; r <= 520; r += 10) {
                    const int x = int((625 + r * std::sin(a)) * unit);
                    const int y = int((625 - r * std::cos(a)) * unit);
                    ++samples;
                    readable += contrast(composited(knob.pixel(x, y)), pointer) >= 3 ? 1 : 0;
                }
            }
            QVERIFY2(readable >= samples * 0.97,
                qPrintable(QStringLiteral("sector %1: %2 of %3").arg(sector).arg(readable).arg(samples)));
        }
    }

    // The speaker grille is perforated, not printed with dots: each hole is
    // darkest at its centre and lighter towards its rim, and lit like the
    // rest of the face from the top left, its lower right wall is lighter
    // than its upper left one.
    void grilleHolesAreShaded()
    {
        const QRect grille = pixels(m_chassis, QRectF(880, 156, 64, 688));
        const double unit = m_chassis.width() / 1536.0;
        const auto lum = [&](double x, double y) {
            return luminance(composited(m_chassis.pixel(int(std::lround(x)), int(std::lround(y)))));
        };
        // The holes: the darkest points within 4 units around them.
        const int reach = int(std::ceil(4 * unit));
        QList<QPoint> centres;
        for (int y = grille.top() + reach; y <= grille.bottom() - reach; ++y) {
            for (int x = grille.left() + reach; x <= grille.right() - reach; ++x) {
                const double here = lum(x, y);
                if (here > 0.05)
                    continue;
                bool lowest = true;
                for (int dy = -reach; dy <= reach && lowest; ++dy)
                    for (int dx = -reach; dx <= reach && lowest; ++dx)
                        lowest = lum(x + dx, y + dy) >= here;
                const auto near = [&](const QPoint& other) { return (other - QPoint(x, y)).manhattanLength() < reach; };
                if (lowest && std::none_of(centres.cbegin(), centres.cend(), near))
                    centres.append(QPoint(x, y));
            }
        }
        QVERIFY2(centres.size() > 200, qPrintable(QString::number(centres.size())));

        int shaded = 0;
        for (const QPoint& darkest : std::as_const(centres)) {
            // The hole: the dark pixels about its darkest point, their
            // middle and the radius of a disc of their area.
            double sumX = 0, sumY = 0;
            int area = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (lum(darkest.x() + dx, darkest.y() + dy) < 0.1) {
                        sumX += darkest.x() + dx;
                        sumY += darkest.y() + dy;
                        ++area;
                    }
                }
            }
            const QPointF middle(sumX / area, sumY / area);
            const double radius = std::sqrt(area / std::numbers::pi);
            // Its wall near the rim: the half towards the lower right and
            // the half towards the upper left.
            double lit = 0, shade = 0;
            for (int step = 0; step < 8; ++step) {
                const double a = (step + 0.5) * std::numbers::pi / 8 - std::numbers::pi / 4;
                const QPointF out(std::cos(a) * radius * 0.8, std::sin(a) * radius * 0.8);
                lit += lum(middle.x() + out.x(), middle.y() + out.y()) / 8;
                shade += lum(middle.x() - out.x(), middle.y() - out.y()) / 8;
            }
            const double centre = lum(middle.x(), middle.y());
            shaded += centre < 0.03 && (lit + shade) / 2 > centre + 0.01 && lit > shade ? 1 : 0;
        }
        QVERIFY2(shaded >= centres.size() * 0.95,
            qPrintable(QStringLiteral("%1 of %2 holes shaded").arg(shaded).arg(centres.size())));
    }

    // The tape the chassis draws leaves the reels from under their flanges:
    // nothing of it lies where the flange's windows turn over the chassis
    // (out to radius 134 of each reel), or it would show through them,
    // standing still while the reel turns.
    void noTapeUnderTheReelWindows()
    {
        const double unit = m_chassis.width() / 1536.0;
        const auto isTape = [](const QColor& colour) {
            return colour.hsvHue() >= 10 && colour.hsvHue() <= 45 && colour.hsvSaturationF() > 0.3f
                && colour.valueF() > 0.15f;
        };
        // Near the packs' tangents the chassis does show the tape.
        int tapeOutside = 0;
        for (const QPointF centre : { QPointF(257.5, 267.5), QPointF(666.5, 267.5) }) {
            for (int y = int((centre.y() - 160) * unit); y <= int((centre.y() + 160) * unit); ++y) {
                for (int x = int((centre.x() - 160) * unit); x <= int((centre.x() + 160) * unit); ++x) {
                    const double r = std::hypot(x / unit - centre.x(), y / unit - centre.y());
                    if (r > 160 || !isTape(composited(m_chassis.pixel(x, y))))
                        continue;
                    QVERIFY2(r > 134, qPrintable(QStringLiteral("tape at %1,%2").arg(x / unit).arg(y / unit)));
                    ++tapeOutside;
                }
            }
        }
        QVERIFY(tapeOutside > 0);
    }

    // The reel turns about its centre: round, transparent outside the flange,
    // and with windows in the flange so that the turning shows.
    void reelHasSpokeWindows()
    {
        const QImage reel = loadBitmap(QStringLiteral("reel"));
        const double unit = reel.width() / 303.0;
        const auto alphaAt = [&](double r, double degrees) {
            const double a = degrees * std::numbers::pi / 180;
            return qAlpha(reel.pixel(int((151.5 + r * std::sin(a)) * unit), int((151.5 - r * std::cos(a)) * unit)));
        };
        QCOMPARE(qAlpha(reel.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(reel.pixel(reel.width() - 3, reel.height() - 3)), 0);
        int open = 0;
        int rim = 0;
        for (int degrees = 0; degrees < 360; ++degrees) {
            open += alphaAt(120, degrees) == 0 ? 1 : 0;
            rim += alphaAt(144, degrees) == 255 ? 1 : 0;
        }
        QVERIFY2(open > 90 && open < 270, qPrintable(QString::number(open)));
        QCOMPARE(rim, 360);
    }

    // The tape bears on what guides it: walking from the middle of the tape
    // towards the part it runs on, the tape's pixels give way to the part's
    // metal with at most one pixel of blending between them, never a sliver
    // of the dark panel or of the head slot.
    void tapeTouchesWhatItRunsOn_data()
    {
        QTest::addColumn<QPointF>("onTape");
        QTest::addColumn<QPointF>("onPart");
        QTest::newRow("left guide, where the tape comes down") << QPointF(357.45, 471.6) << QPointF(362, 471.6);
        QTest::newRow("left guide, under it") << QPointF(369.9, 484.0) << QPointF(369.9, 479.5);
        QTest::newRow("right guide, where the tape goes up") << QPointF(566.55, 471.6) << QPointF(562, 471.6);
        QTest::newRow("right guide, under it") << QPointF(554.1, 484.0) << QPointF(554.1, 479.5);
        QTest::newRow("erase head") << QPointF(398, 485.6) << QPointF(398, 481);
        QTest::newRow("record head, where the tape wraps it") << QPointF(434, 487.7) << QPointF(434, 483);
        QTest::newRow("play head") << QPointF(478, 486.5) << QPointF(478, 482);
        QTest::newRow("capstan") << QPointF(528.83, 484.87) << QPointF(528.83, 480.5);
    }

    void tapeTouchesWhatItRunsOn()
    {
        QFETCH(QPointF, onTape);
        QFETCH(QPointF, onPart);
        const double unit = m_chassis.width() / 1536.0;
        const auto isTape = [](const QColor& colour) {
            return colour.hsvHue() >= 10 && colour.hsvHue() <= 45 && colour.hsvSaturationF() > 0.3f
                && colour.valueF() > 0.12f;
        };
        const auto isMetal
            = [](const QColor& colour) { return colour.hsvSaturationF() < 0.15f && colour.valueF() > 0.3f; };
        QString walk;
        const int steps = int(std::ceil(QLineF(onTape, onPart).length() * unit));
        for (int i = 0; i <= steps; ++i) {
            const QPointF at = onTape + (onPart - onTape) * (double(i) / steps);
            const QColor colour = composited(m_chassis.pixel(int(at.x() * unit), int(at.y() * unit)));
            walk += isTape(colour) ? QLatin1Char('t') : isMetal(colour) ? QLatin1Char('m') : QLatin1Char('.');
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^t+\\.?m+$")).match(walk).hasMatch(), qPrintable(walk));
    }

    // The needle (tip 145 units from its pivot at 223, 780) reaches over the
    // scale's arc (radius 143) and under the numerals: all along its sweep
    // the arc is printed where the tip passes, and beyond the ticks a clear
    // band of the dial separates them from the numerals.
    void needleSweepsUnderTheNumerals()
    {
        const QColor needle(0x1C1C18);
        const auto at = [&](double degrees, double radius) {
            const double a = degrees * std::numbers::pi / 180;
            const QPointF point(223 + radius * std::sin(a), 780 - radius * std::cos(a));
            return composited(m_chassis.pixel(pixels(m_chassis, QRectF(point, QSizeF(0.1, 0.1))).topLeft()));
        };
        for (double degrees = -46; degrees <= 46; degrees += 0.25) {
            if (std::abs(degrees) <= 44.5)
                QVERIFY2(contrast(at(degrees, 143), needle) < 3, qPrintable(QString::number(degrees)));
            for (double radius = 154; radius <= 157; radius += 0.5) {
                QVERIFY2(contrast(at(degrees, radius), needle) >= 3,
                    qPrintable(QStringLiteral("ink at %1°, radius %2").arg(degrees).arg(radius)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ReporterArtworkTest)
#include "ReporterArtworkTest.moc"
