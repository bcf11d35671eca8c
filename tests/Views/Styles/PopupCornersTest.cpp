#include "Views/Styles/PopupCorners.h"

#include <QPainterPath>
#include <QTest>

using namespace Zozodadi;

namespace {

// A menu's outline in points: 200 x 100, corners of 8.
QPainterPath menuOutline()
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 200, 100), 8, 8);
    return outline;
}

// Where each of the first `rows` rows of `region` begins.
QList<int> leftEdges(const QRegion& region, int rows)
{
    QList<int> edges;
    for (int y = 0; y < rows; ++y) {
        int left = -1;
        for (int x = 0; x < region.boundingRect().width() && left < 0; ++x) {
            if (region.contains(QPoint(x, y)))
                left = x;
        }
        edges << left;
    }
    return edges;
}

} // namespace

// The rounded cut of a popup that no compositor can make translucent.
class PopupCornersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cut follows the corner pixel by pixel in the screen's own pixels:
    // it keeps exactly the pixels whose middles lie inside the outline. On
    // a screen of two pixels per point some rows of a corner begin one
    // pixel after the row above: steps a cut in whole points (blocks of two
    // by two) never makes.
    void theCutIsInDevicePixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void theCutIsInDevicePixels()
    {
        QFETCH(qreal, ratio);
        const QRegion cut = PopupCorners::deviceRegion(menuOutline(), ratio);
        const QSize size = (QSizeF(200, 100) * ratio).toSize();
        QCOMPARE(cut.boundingRect(), QRect(QPoint(0, 0), size));
        const QPainterPath outline = QTransform::fromScale(ratio, ratio).map(menuOutline());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool inside = outline.contains(QPointF(x + 0.5, y + 0.5));
                QVERIFY2(cut.contains(QPoint(x, y)) == inside, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
        // The corner's pixels: 8 points of corner, the first row begins
        // within it and the middle row at the edge.
        const QList<int> edges = leftEdges(cut, int(8 * ratio));
        QVERIFY(edges.constFirst() > 0 && edges.constFirst() < 8 * ratio);
        QCOMPARE(PopupCorners::region(menuOutline()), PopupCorners::deviceRegion(menuOutline(), 1));
        if (ratio == 2) {
            bool oddStep = false;
            for (qsizetype row = 1; row < edges.size(); ++row)
                oddStep = oddStep || (edges[row - 1] - edges[row]) % 2 != 0;
            QVERIFY(oddStep);
        }
    }
};

QTEST_MAIN(PopupCornersTest)
#include "PopupCornersTest.moc"
