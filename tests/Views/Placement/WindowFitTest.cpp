#include "Views/Placement/WindowFit.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

// Where a window opens: over the window it opens from, wholly within the
// screen's available area, cut to what that area holds.
class WindowFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("placed");
        // A title bar 28 high and borders of 1 each side; a panel 27 high at
        // the top of a 1920 x 1200 screen.
        const QMargins titled(1, 28, 1, 1);
        const QRect tall(0, 27, 1920, 1173);
        QTest::newRow("the settings over the main window")
            << QSize(460, 885) << titled << QRect(312, 150, 1298, 921) << tall << QRect(730, 181, 460, 885);
        // Centred it would end at 1350, past the foot at 1199: moved up.
        QTest::newRow("moved up from the foot")
            << QSize(460, 885) << titled << QRect(0, 600, 800, 590) << tall << QRect(169, 314, 460, 885);
        QTest::newRow("moved in from the right")
            << QSize(720, 640) << titled << QRect(1500, 300, 800, 600) << tall << QRect(1199, 293, 720, 640);
        QTest::newRow("moved down from the panel")
            << QSize(720, 640) << titled << QRect(100, 0, 800, 300) << tall << QRect(139, 55, 720, 640);
        // 741 high once the panel is off: the frame and 712 of content.
        QTest::newRow("cut to a short screen") << QSize(460, 885) << titled << QRect(0, 27, 1366, 741)
                                               << QRect(0, 27, 1366, 741) << QRect(452, 55, 460, 712);
        QTest::newRow("wider than the screen")
            << QSize(2000, 100) << QMargins() << QRect() << QRect(0, 0, 1280, 800) << QRect(0, 349, 1280, 100);
        QTest::newRow("no window to open from: the area's middle")
            << QSize(320, 120) << titled << QRect() << tall << QRect(799, 567, 320, 120);
    }
    void place()
    {
        QFETCH(QSize, size);
        QFETCH(QMargins, frame);
        QFETCH(QRect, anchor);
        QFETCH(QRect, area);
        QFETCH(QRect, placed);
        const QRect found = WindowFit::place(size, frame, anchor, area);
        QCOMPARE(found, placed);
        QVERIFY(area.contains(found.marginsAdded(frame)));
    }
};

QTEST_GUILESS_MAIN(WindowFitTest)
#include "WindowFitTest.moc"
