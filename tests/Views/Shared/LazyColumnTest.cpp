#include "Views/Shared/LazyColumn.h"

#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace Zozodadi;

namespace {

// A part of an entry that notes every width it is laid out at.
class Probe : public QWidget {
public:
    mutable QList<int> widths;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        widths.append(width);
        return 120;
    }
    QSize sizeHint() const override { return { 60, 120 }; }
};

// An entry of a fixed height that can be made taller, and counts its paints:
// a band of its own colour with a dark foot, so that pixels left behind
// where it was show.
class Tall : public QWidget {
public:
    explicit Tall(QColor colour)
        : m_colour(colour)
    {
    }

    int tall = 100;
    int paints = 0;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return tall; }
    QSize sizeHint() const override { return { 60, tall }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect().adjusted(4, 4, -4, -4), m_colour);
        painter.fillRect(QRect(0, height() - 3, width(), 3), Qt::black);
    }

private:
    QColor m_colour;
};

// What the window shows on screen, and what painting it afresh gives.
QImage shown(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage painted(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A column in its scroll area, filling a window of 420 x 400.
LazyColumn* columnIn(QWidget& window)
{
    window.resize(420, 400);
    auto* fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    LazyColumn* column = LazyColumn::inScrollArea(&window, 1);
    fill->addWidget(column->area());
    return column;
}

} // namespace

class LazyColumnTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An entry is laid out only at the width it shows at: one built while
    // the column is hidden (a page's header, made with the page) is not
    // shown with the column at whatever size it has before it is placed,
    // and the entries in view are measured beside the scroll bar their
    // height calls for, not first across the whole view and then again.
    void entriesAreLaidOutOnlyAtTheWidthTheyShowAt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits") << 2 << false;
        QTest::newRow("scrolls") << 12 << true;
    }
    void entriesAreLaidOutOnlyAtTheWidthTheyShowAt()
    {
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        QWidget window;
        LazyColumn* column = columnIn(window);
        QList<Probe*> probes;
        column->setEntries(
            count,
            [&probes](qsizetype) -> QWidget* {
                auto* entry = new QWidget;
                auto* lines = new QVBoxLayout(entry);
                lines->setContentsMargins(0, 0, 0, 0);
                auto* probe = new Probe;
                lines->addWidget(probe);
                probes.append(probe);
                return entry;
            },
            [](qsizetype) { return 120; });
        QWidget* header = column->build(0);
        QVERIFY(header);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(column->area()->verticalScrollBar()->isVisible(), scrolls);
        QTRY_VERIFY(header->isVisible());
        QCoreApplication::processEvents();
        const int width = column->area()->viewport()->width();
        QCOMPARE(header->width(), width);
        QVERIFY(probes.size() >= 2);
        for (const Probe* probe : std::as_const(probes)) {
            for (const int asked : std::as_const(probe->widths))
                QCOMPARE(asked, width);
        }
    }

    // An entry that grows moves only the entries under it: the column grows
    // at its foot, and the entries above the one that grew are not painted
    // again (the column's whole height was, with every entry in view).
    void anEntryThatGrowsRepaintsNoEntryAboveIt()
    {
        QWidget window;
        LazyColumn* column = columnIn(window);
        QList<Tall*> entries;
        column->setEntries(
            6,
            [&entries](qsizetype index) -> QWidget* {
                auto* entry = new Tall(QColor::fromHsv(int(index) * 50, 160, 220));
                entries.append(entry);
                return entry;
            },
            [](qsizetype) { return 100; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(entries.size() >= 3 && entries.at(0)->paints > 0 && entries.at(1)->paints > 0);
        const auto settle = [] {
            QCoreApplication::processEvents();
            for (int turn = 0; turn < 8; ++turn)
                QCoreApplication::sendPostedEvents();
        };
        settle();
        const int height = column->height();
        entries.at(0)->paints = 0;
        entries.at(1)->paints = 0;

        entries.at(1)->tall = 160;
        entries.at(1)->updateGeometry();
        QTRY_COMPARE(column->height(), height + 60);
        settle();
        QTRY_VERIFY(entries.at(1)->paints > 0);
        settle();
        QCOMPARE(entries.at(0)->paints, 0);
        // What was painted again is all that changed: the screen shows what
        // a fresh paint of the window shows, as it grew and as it shrinks back.
        QCOMPARE(shown(window), painted(window));

        entries.at(1)->tall = 100;
        entries.at(1)->updateGeometry();
        QTRY_COMPARE(column->height(), height);
        settle();
        QCOMPARE(shown(window), painted(window));
    }
};

QTEST_MAIN(LazyColumnTest)
#include "LazyColumnTest.moc"
