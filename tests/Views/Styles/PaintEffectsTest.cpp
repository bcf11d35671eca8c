#include "Views/Styles/PaintEffects.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QBackingStore>
#include <QTest>
#include <QWidget>
#include <functional>
#include <iterator>

using namespace Zozodadi;

namespace {

// An opaque picture whose every pixel differs from its neighbours, so that a
// row or column copied one off shows.
QImage patterned(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y * 3) & 255));
    }
    return image.convertToFormat(format);
}

// A premultiplied picture of opaque, clear and translucent pixels in runs
// of a few, every pixel different from its neighbours.
QImage translucent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    static constexpr int alphas[] = { 255, 255, 255, 0, 0, 128, 37, 255, 200, 0, 1, 254 };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = alphas[(x / 3 + y) % std::size(alphas)];
            const auto times = [&](int value) { return value * alpha / 255; };
            image.setPixel(x, y, qRgba(times((x * 11) & 255), times((y * 3) & 255), times((x * y) & 255), alpha));
        }
    }
    return image;
}

// An image of `format`, magenta, drawn into by `draw` within a device clip
// as a window's repaint has it (many rectangles of odd widths, whose rows
// end on pixels that do not fill a group of four, one reaching past the
// pictures drawn and one past the image), the painter moved by `offset`
// and, with `ownClip`, clipped itself.
QImage drawnInto(QImage::Format format, QPointF offset, bool ownClip, const std::function<void(QPainter&)>& draw)
{
    QRegion clip;
    for (int band = 0; band < 8; ++band)
        clip += QRect(19 + band * 9, 10 + band * 12, 61 - band * 4, 12);
    clip += QRect(150, 90, 60, 40);
    clip += QRect(0, 0, 5, 5);
    QImage image(QSize(200, 140), format);
    image.fill(Qt::magenta);
    image.paintEngine()->setSystemClip(clip);
    QPainter painter(&image);
    painter.translate(offset);
    if (ownClip)
        painter.setClipRect(QRect(30, 20, 50, 70));
    draw(painter);
    painter.end();
    image.paintEngine()->setSystemClip(QRegion());
    return image;
}

// A widget drawing its picture whole, in device pixels, as the face copies
// its chassis: what it may draw is left to the clip of its paint event.
class PictureWidget : public QWidget {
public:
    using QWidget::QWidget;
    QImage picture;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        PaintEffects::copyOpaque(painter, QPoint(0, 0), picture, picture.rect());
    }
};

class SolidWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::blue); }
};

} // namespace

class PaintEffectsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An opaque picture copied row by row into the painter's image comes
    // out as the painter would draw it: within the device's clip, at the
    // painter's offset. Where the rows cannot be written as they are (a
    // clip or a fractional offset of the painter's own, a picture with
    // transparency, an image of other pixels), the painter draws it.
    void opaqueCopyMatchesThePainter_data()
    {
        QTest::addColumn<QImage::Format>("target");
        QTest::addColumn<QImage::Format>("picture");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("ownClip");
        const QPointF whole(7, 5);
        QTest::newRow("window-store") << QImage::Format_ARGB32_Premultiplied << QImage::Format_RGB32 << whole << false;
        QTest::newRow("opaque-store") << QImage::Format_RGB32 << QImage::Format_RGB32 << whole << false;
        QTest::newRow("no-offset") << QImage::Format_ARGB32_Premultiplied << QImage::Format_RGB32 << QPointF() << false;
        QTest::newRow("clip-of-its-own") << QImage::Format_ARGB32_Premultiplied << QImage::Format_RGB32 << whole << true;
        QTest::newRow("half-pixel-offset")
            << QImage::Format_ARGB32_Premultiplied << QImage::Format_RGB32 << QPointF(7.5, 5) << false;
        QTest::newRow("picture-with-alpha")
            << QImage::Format_ARGB32_Premultiplied << QImage::Format_ARGB32_Premultiplied << whole << false;
        QTest::newRow("16-bit-store") << QImage::Format_RGB16 << QImage::Format_RGB32 << whole << false;
    }
    void opaqueCopyMatchesThePainter()
    {
        QFETCH(QImage::Format, target);
        QFETCH(QImage::Format, picture);
        QFETCH(QPointF, offset);
        QFETCH(bool, ownClip);
        const QImage source = patterned(QSize(160, 120), picture);
        const QRect from(10, 6, 140, 100);
        const QPoint to(3, 2);
        const QImage byRows = drawnInto(target, offset, ownClip,
            [&](QPainter& painter) { PaintEffects::copyOpaque(painter, to, source, from); });
        QCOMPARE(byRows, drawnInto(target, offset, ownClip, [&](QPainter& painter) {
            PaintEffects::copyInBands(painter, to, source, from);
        }));
        // Something was drawn, and not everywhere.
        QVERIFY(byRows.pixelColor(45, 36) != QColor(Qt::magenta));
        QCOMPARE(byRows.pixelColor(120, 5), QColor(Qt::magenta));
    }

    // A translucent picture drawn over an opaque one writes, pixel for
    // pixel, what the painter draws copying the one and drawing the other
    // over it, mirrored or not, within the device's clip and at the
    // painter's offset; the painters the rows cannot be written for are
    // left to the painter, and so are parts that reach past the picture or
    // past the backdrop: the rows would be read from beyond either.
    void composedMatchesThePainter_data()
    {
        QTest::addColumn<QImage::Format>("target");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("ownClip");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QRect>("from");
        QTest::addColumn<QPoint>("backdropFrom");
        const QPointF whole(7, 5);
        const auto store = QImage::Format_ARGB32_Premultiplied;
        // Inside the picture (151 x 117) and the backdrop (187 x 133).
        const QRect part(10, 6, 137, 101);
        const QPoint under(31, 17);
        QTest::newRow("window-store") << store << whole << false << false << part << under;
        QTest::newRow("window-store-mirrored") << store << whole << false << true << part << under;
        QTest::newRow("opaque-store") << QImage::Format_RGB32 << whole << false << false << part << under;
        QTest::newRow("no-offset-mirrored") << store << QPointF() << false << true << part << under;
        QTest::newRow("clip-of-its-own") << store << whole << true << false << part << under;
        QTest::newRow("clip-of-its-own-mirrored") << store << whole << true << true << part << under;
        QTest::newRow("half-pixel-offset") << store << QPointF(7.5, 5) << false << true << part << under;
        QTest::newRow("16-bit-store") << QImage::Format_RGB16 << whole << false << false << part << under;
        QTest::newRow("backdrop-past-its-right-edge") << store << whole << false << false << part << QPoint(147, 17);
        QTest::newRow("backdrop-past-its-foot-mirrored") << store << whole << false << true << part << QPoint(31, 40);
        QTest::newRow("backdrop-before-its-top-left") << store << whole << false << false << part << QPoint(-30, -20);
        QTest::newRow("picture-past-its-edges-mirrored")
            << store << whole << false << true << QRect(20, 24, 137, 101) << under;
    }
    void composedMatchesThePainter()
    {
        QFETCH(QImage::Format, target);
        QFETCH(QPointF, offset);
        QFETCH(bool, ownClip);
        QFETCH(bool, mirrored);
        QFETCH(QRect, from);
        QFETCH(QPoint, backdropFrom);
        const QImage picture = translucent(QSize(151, 117));
        const QImage backdrop = patterned(QSize(187, 133));
        const QPoint to(3, 2);
        const QImage composed = drawnInto(target, offset, ownClip, [&](QPainter& painter) {
            PaintEffects::composeOver(painter, to, picture, from, backdrop, backdropFrom, mirrored);
        });
        QCOMPARE(composed, drawnInto(target, offset, ownClip, [&](QPainter& painter) {
            painter.drawImage(to, backdrop, QRect(backdropFrom, from.size()));
            painter.drawImage(to, mirrored ? picture.copy(from).mirrored(true, false) : picture.copy(from));
        }));
        QVERIFY(composed.pixelColor(45, 36) != QColor(Qt::magenta));
        QCOMPARE(composed.pixelColor(120, 5), QColor(Qt::magenta));
    }

    // On screen, a widget copying its picture whole leaves what it does not
    // repaint as it was: the widget above it and the rest of its own face.
    void opaqueCopyKeepsToTheRepaint()
    {
        QWidget window;
        window.resize(320, 240);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::green);
        window.setPalette(palette);
        auto* face = new PictureWidget(&window);
        face->setGeometry(13, 11, 260, 180);
        auto* above = new SolidWidget(&window);
        above->setGeometry(150, 100, 60, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal ratio = face->devicePixelRatioF();
        QTRY_VERIFY(face->paints > 0);
        face->picture = patterned((QSizeF(face->size()) * ratio).toSize());
        const int shown = face->paints;
        face->update();
        QTRY_VERIFY(face->paints > shown);

        // The picture's neighbour rows changed under the widget, then a
        // repaint of a few rectangles clear of the widget above.
        const QImage first = face->picture;
        face->picture = patterned(first.size()).mirrored(true, false);
        const int before = face->paints;
        QRegion part;
        for (int band = 0; band < 5; ++band)
            part += QRect(10 + band * 7, 20 + band * 15, 90, 11);
        face->update(part);
        QTRY_VERIFY(face->paints > before);
        QTest::qWait(20);

        // What the window's painting left to be sent to the screen, in
        // device pixels.
        const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY2(store, "the platform's backing store is no image to read the window from");
        const QImage shot = store->convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), (QSizeF(window.size()) * ratio).toSize());
        const auto pixelAt = [&](QPoint widgetPoint, const QWidget* in) {
            return shot.pixel((QPointF(in->mapTo(&window, widgetPoint)) * ratio).toPoint());
        };
        const auto pictureAt = [&](const QImage& picture, QPoint widgetPoint) {
            return picture.pixel((QPointF(widgetPoint) * ratio).toPoint()) | 0xff000000;
        };
        // Repainted: the new picture; elsewhere, the old one.
        QCOMPARE(pixelAt(QPoint(40, 24), face), pictureAt(face->picture, QPoint(40, 24)));
        QCOMPARE(pixelAt(QPoint(200, 170), face), pictureAt(first, QPoint(200, 170)));
        // Above it, the other widget; beside it, the window.
        QCOMPARE(QColor(pixelAt(QPoint(30, 25), above)), QColor(Qt::blue));
        QCOMPARE(QColor(pixelAt(QPoint(5, 5), &window)), QColor(Qt::green));
    }
};

QTEST_MAIN(PaintEffectsTest)
#include "PaintEffectsTest.moc"
