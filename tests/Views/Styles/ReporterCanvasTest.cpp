#include "Views/Styles/ReporterCanvas.h"

#include "Views/Styles/DesignScaleWatch.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Zozodadi;

Q_DECLARE_METATYPE(DesignScaleWatch::When)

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

    // A view shown in a canvas that asks for it takes the canvas's new
    // scale before its layout gives what it holds the new size (told after,
    // it would lay its contents out at the new size in the old look, and
    // then again); the others with their own new size, what they hold
    // already resized (to rebuild it where the reader stands). A view not
    // shown reads the scale when it is shown.
    void viewsTakeTheScaleWhenTheyAsk_data()
    {
        QTest::addColumn<DesignScaleWatch::When>("when");
        QTest::addColumn<bool>("shown");
        // The width of what the view holds when the view hears of the scale.
        QTest::addColumn<int>("told");
        QTest::newRow("before sizes, shown") << DesignScaleWatch::When::beforeSizes << true << 400;
        QTest::newRow("before sizes, hidden") << DesignScaleWatch::When::beforeSizes << false << 200;
        QTest::newRow("with its size, shown") << DesignScaleWatch::When::withItsSize << true << 200;
    }
    void viewsTakeTheScaleWhenTheyAsk()
    {
        QFETCH(DesignScaleWatch::When, when);
        QFETCH(bool, shown);
        QFETCH(int, told);
        ReporterCanvas face;
        face.resize(1536, 1024);
        auto* view = new QWidget(&face);
        reporterFrame(view, 100, 100, 400, 300);
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* inside = new QWidget;
        layout->addWidget(inside);
        view->setVisible(shown);
        face.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face));
        auto* watch = new DesignScaleWatch(view, when);
        QList<std::pair<qreal, int>> heard;
        connect(watch, &DesignScaleWatch::scaleChanged, this, [&](qreal scale) { heard.append({ scale, inside->width() }); });

        face.resize(768, 512);
        QCOMPARE(face.scale(), 0.5);
        if (!shown) {
            QVERIFY(heard.isEmpty());
            view->show();
        }
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first, 0.5);
        QCOMPARE(heard.first().second, told);
        QCOMPARE(inside->width(), 200);
    }

    // A view that hears of a new scale at rest hears nothing while the
    // canvas is resized through sizes, and keeps its look at each of them;
    // then once, of the last scale, with its size. Shown at a new scale, it
    // hears of it as it shows.
    void aViewAtRestHearsWhereTheResizeStops()
    {
        ReporterCanvas face;
        face.resize(1536, 1024);
        auto* view = new QWidget(&face);
        reporterFrame(view, 100, 100, 400, 300);
        face.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face));
        auto* watch = new DesignScaleWatch(view, DesignScaleWatch::When::atRest);
        QList<std::pair<qreal, int>> heard;
        connect(watch, &DesignScaleWatch::scaleChanged, this, [&](qreal scale) { heard.append({ scale, view->width() }); });

        for (const int width : { 1400, 1200, 1000, 768 }) {
            face.resize(width, width * 2 / 3);
            QVERIFY(heard.isEmpty());
        }
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.first(), std::pair(0.5, 200));

        view->hide();
        face.resize(1536, 1024);
        QCOMPARE(heard.size(), 1);
        view->show();
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard.last(), std::pair(1.0, 400));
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
