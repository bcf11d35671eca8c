#include "Views/Styles/ReporterCanvas.h"

#include <QTest>

using namespace Zozodadi;

class ReporterCanvasTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesFollowTheScale_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRectF>("design");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("whole-canvas") << QSize(1536, 1024) << QRectF(0, 0, 1536, 1024) << QRect(0, 0, 1536, 1024);
        QTest::newRow("key-at-design-size") << QSize(1536, 1024) << QRectF(588, 770, 76, 64) << QRect(588, 770, 76, 64);
        QTest::newRow("key-at-half") << QSize(768, 512) << QRectF(588, 770, 76, 64) << QRect(294, 385, 38, 32);
        // A canvas wider than 3:2 scales by its height, from the top-left.
        QTest::newRow("wide-canvas") << QSize(2000, 512) << QRectF(0, 0, 1536, 1024) << QRect(0, 0, 768, 512);
        QTest::newRow("minimum-window") << QSize(1120, 747) << QRectF(978, 178, 490, 662) << QRect(713, 130, 357, 483);
    }
    void framesFollowTheScale()
    {
        QFETCH(QSize, canvas);
        QFETCH(QRectF, design);
        QFETCH(QRect, geometry);
        ReporterCanvas face;
        face.resize(1536, 1024);
        face.show();
        auto* child = new QWidget(&face);
        reporterFrame(child, design.x(), design.y(), design.width(), design.height());
        face.resize(canvas);
        QCOMPARE(child->geometry(), geometry);
        auto* inner = new QWidget(child);
        QCOMPARE(designScale(inner), face.scale());
    }

    // Frames that touch in design units still touch after scaling.
    void neighboursStayAdjacent()
    {
        ReporterCanvas face;
        face.resize(1120, 747);
        auto* first = new QWidget(&face);
        auto* second = new QWidget(&face);
        reporterFrame(first, 588, 770, 76, 64);
        reporterFrame(second, 664, 770, 76, 64);
        QCOMPARE(first->geometry().right() + 1, second->geometry().left());
    }

    void outsideACanvasFramesArePixels()
    {
        QWidget plain;
        auto* child = new QWidget(&plain);
        reporterFrame(child, 588, 770, 76, 64);
        QCOMPARE(child->geometry(), QRect(588, 770, 76, 64));
        QCOMPARE(designScale(child), 1.0);
    }
};

QTEST_MAIN(ReporterCanvasTest)
#include "ReporterCanvasTest.moc"
