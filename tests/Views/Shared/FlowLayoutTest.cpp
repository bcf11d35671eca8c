/*
 * Tests the flow layout in three ways. The first checks the static arrange function against a
 * table of item sizes, spacing and optional widths, comparing the total size and each item's
 * origin. The second installs the layout on a widget inside a ReporterCanvas at two scales and
 * checks its size hint, minimum size, height for width, placement and removal, with a hidden
 * widget that must take no place. The third puts it in a vertical box column and checks that the
 * column gives it the height of its wrapped rows.
 */
#include "Views/Shared/FlowLayout.h"

#include "Views/Styles/ReporterCanvas.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <limits>

using namespace Zozodadi;
using Arrangement = FlowLayout::Arrangement;

// Lets QTest columns and QFETCH carry an optional width; without it the "width" column cannot be
// declared.
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace {

QList<QSizeF> sizes(std::initializer_list<QSizeF> list)
{
    return QList<QSizeF>(list);
}

// A widget of a fixed preferred size.
class Block : public QWidget {
public:
    Block(QSize size, QWidget* parent)
        : QWidget(parent)
        , m_size(size)
    {
    }
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

class FlowLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrange_data()
    {
        QTest::addColumn<QList<QSizeF>>("items");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<std::optional<qreal>>("width");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QList<QPointF>>("origins");
        // An empty width means no wrapping: every item goes on one row, as the "no-width-one-row"
        // row checks.
        const std::optional<qreal> noWidth;
        const auto three = sizes({ { 40, 20 }, { 30, 24 }, { 50, 10 } });

        QTest::newRow("no-items") << QList<QSizeF> {} << 6.0 << std::optional<qreal>(100) << QSizeF(0, 0)
                                  << QList<QPointF> {};
        // Origins step by width plus spacing: 0, 40 + 6 = 46, 46 + 30 + 6 = 82; the height is the
        // tallest item, 24.
        QTest::newRow("no-width-one-row") << three << 6.0 << noWidth << QSizeF(40 + 6 + 30 + 6 + 50, 24)
                                          << QList<QPointF> { { 0, 0 }, { 46, 0 }, { 82, 0 } };
        // With width 0 every item opens its own row, so the size is the widest item, 50. The rows
        // start at 0, 20 + 6 = 26 and 26 + 24 + 6 = 56.
        QTest::newRow("zero-width-row-each")
            << three << 6.0 << std::optional<qreal>(0) << QSizeF(50, 20 + 6 + 24 + 6 + 10)
            << QList<QPointF> { { 0, 0 }, { 0, 26 }, { 0, 56 } };
        // 40 + 6 + 30 = 76: the second item ends exactly at the width.
        QTest::newRow("ends-exactly-at-width") << three << 6.0 << std::optional<qreal>(76) << QSizeF(76, 24 + 6 + 10)
                                               << QList<QPointF> { { 0, 0 }, { 46, 0 }, { 0, 30 } };
        // At 75, the second item would end at 76 and so wraps; the third wraps as well, since 30 +
        // 6 + 50 = 86 > 75.
        QTest::newRow("one-past-the-width")
            << three << 6.0 << std::optional<qreal>(75) << QSizeF(50, 20 + 6 + 24 + 6 + 10)
            << QList<QPointF> { { 0, 0 }, { 0, 26 }, { 0, 56 } };
        // The first row holds two items (10 + 6 + 10 = 26 ≤ 30), while a third would end at 42.
        // The next row starts at the first row's tallest height plus spacing: 24 + 6 = 30.
        QTest::newRow("second-row-below-tallest")
            << sizes({ { 10, 24 }, { 10, 12 }, { 10, 5 } }) << 6.0 << std::optional<qreal>(30) << QSizeF(26, 24 + 6 + 5)
            << QList<QPointF> { { 0, 0 }, { 16, 0 }, { 0, 30 } };
        // An item wider than the width still takes the start of a row and widens the size to 120;
        // the next item wraps to 10 + 6 = 16.
        QTest::newRow("wide-first-item-sticks-out")
            << sizes({ { 120, 10 }, { 20, 10 } }) << 6.0 << std::optional<qreal>(100) << QSizeF(120, 26)
            << QList<QPointF> { { 0, 0 }, { 0, 16 } };
        // 20 + 6 + 120 > 100, so the wide item opens a second row at y 16, and the size still
        // grows to its 120.
        QTest::newRow("wide-later-item-opens-row")
            << sizes({ { 20, 10 }, { 120, 10 } }) << 6.0 << std::optional<qreal>(100) << QSizeF(120, 26)
            << QList<QPointF> { { 0, 0 }, { 0, 16 } };
        // Zero widths with zero spacing all fit in width 0, so they share one row at the origin,
        // as tall as the tallest, 9.
        QTest::newRow("zero-widths-no-spacing")
            << sizes({ { 0, 8 }, { 0, 9 }, { 0, 7 } }) << 0.0 << std::optional<qreal>(0) << QSizeF(0, 9)
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 0, 0 } };
        // An infinite width behaves like no width: one row of 132 by 24.
        QTest::newRow("infinite-width") << three << 6.0 << std::optional<qreal>(std::numeric_limits<qreal>::infinity())
                                        << QSizeF(132, 24) << QList<QPointF> { { 0, 0 }, { 46, 0 }, { 82, 0 } };
    }
    void arrange()
    {
        QFETCH(QList<QSizeF>, items);
        QFETCH(qreal, spacing);
        QFETCH(std::optional<qreal>, width);
        QFETCH(QSizeF, size);
        QFETCH(QList<QPointF>, origins);
        const Arrangement arrangement = FlowLayout::arrange(items, spacing, width);
        QCOMPARE(arrangement.size, size);
        QCOMPARE(arrangement.origins, origins);
    }

    // As a widget's layout: its height follows the width it is given, each
    // widget keeps its preferred size, hidden widgets take no place, and the
    // gap follows the scale of the design space.
    void asWidgetLayout_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.00") << 1.0;
        QTest::newRow("0.50") << 0.5;
    }
    void asWidgetLayout()
    {
        QFETCH(qreal, scale);
        ReporterCanvas canvas;
        // The canvas's scale follows its size against 1536 by 1024, which the next line asserts,
        // so the gap below can be derived from it.
        canvas.resize(int(1536 * scale), int(1024 * scale));
        QCOMPARE(canvas.scale(), scale);
        auto* host = new QWidget(&canvas);
        auto* flow = new FlowLayout(host);
        // At scale 0.5 the gap is 3; at 1.0 it is 6.
        const int gap = qRound(6 * scale);
        auto* a = new Block(QSize(40, 20), host);
        auto* hidden = new Block(QSize(500, 500), host);
        auto* b = new Block(QSize(30, 24), host);
        auto* c = new Block(QSize(50, 10), host);
        // The hidden 500 by 500 block must leave every size and position below as if it were
        // absent.
        hidden->hide();
        for (QWidget* w : { a, hidden, b, c })
            flow->addWidget(w);

        // One row of the visible blocks: 40 + 30 + 50 = 120 plus two gaps, as tall as the tallest,
        // 24.
        QCOMPARE(flow->sizeHint(), QSize(120 + 2 * gap, 24));
        // The minimum is the widest visible block's width, 50, by the tallest block's height, 24.
        QCOMPARE(flow->minimumSize(), QSize(50, 24));
        // This width fits exactly the first two blocks, so the third wraps below them.
        QCOMPARE(flow->heightForWidth(40 + gap + 30), 24 + gap + 10);
        QCOMPARE(flow->heightForWidth(50), 20 + gap + 24 + gap + 10);

        // The rectangle's top-left (5, 7) offsets every block, and its width is exactly the first
        // two blocks plus the gap.
        flow->setGeometry(QRect(5, 7, 40 + gap + 30, 100));
        QCOMPARE(a->geometry(), QRect(5, 7, 40, 20));
        QCOMPARE(b->geometry(), QRect(5 + 40 + gap, 7, 30, 24));
        QCOMPARE(c->geometry(), QRect(5, 7 + 24 + gap, 50, 10));

        // Taking a widget out closes the gap it leaves.
        delete flow->takeAt(flow->indexOf(a));
        // After the first block is taken out, the second starts at the origin and the third
        // follows it after one gap.
        flow->setGeometry(QRect(0, 0, 200, 100));
        QCOMPARE(b->pos(), QPoint(0, 0));
        QCOMPARE(c->pos(), QPoint(30 + gap, 0));
    }

    // Inside a column narrower than one row, the flow wraps and the column
    // gives it the height of its rows, so nothing below it overlaps them.
    void wrapsInsideANarrowColumn()
    {
        QWidget column;
        auto* stack = new QVBoxLayout(&column);
        // Zero margins and spacing make the block below start exactly at the host's height, which
        // the last check relies on.
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto* host = new QWidget;
        auto* flow = new FlowLayout(host);
        for (int i = 0; i < 5; ++i)
            flow->addWidget(new Block(QSize(40, 20), host));
        auto* below = new Block(QSize(10, 10), &column);
        stack->addWidget(host);
        stack->addWidget(below);
        stack->addStretch();
        column.setFixedWidth(100);
        column.resize(100, 300);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Two to a row in 100: three rows of 20 with two gaps of 6.
        QCOMPARE(host->height(), 3 * 20 + 2 * 6);
        QCOMPARE(below->y(), host->height());
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "FlowLayoutTest.moc"
