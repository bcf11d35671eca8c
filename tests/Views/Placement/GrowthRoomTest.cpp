// A window given room to grow draws a larger size into the memory it has:
// on a real X server, the one Qt's backing store shares with it, where a
// new size past that memory makes new memory on both sides. Qt says in its
// X11 debug output each time it makes such memory; the test counts those.

#include "Views/Placement/GrowthRoom.h"

#include "Testing/RealDesktop.h"

#include <QLoggingCategory>
#include <QTest>
#include <QWidget>

using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

int madeMemory = 0;
QtMessageHandler previousHandler = nullptr;

void countMadeMemory(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qt.qpa.xcb") == 0) {
        if (message.contains(QLatin1String("creating shared memory")))
            ++madeMemory;
        return;
    }
    previousHandler(type, context, message);
}

// A plain window's frames until it is whole at `size`.
void drawnAt(QWidget& window, QSize size)
{
    window.resize(size);
    QTRY_COMPARE(window.size(), size);
    window.repaint();
    QCoreApplication::processEvents();
}

} // namespace

class GrowthRoomTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(RealDesktop::current());
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.debug=true"));
        previousHandler = qInstallMessageHandler(countMadeMemory);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    void aGrownWindowKeepsItsMemory_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("made");
        // Without the room the first enlargement makes new memory: the
        // count tells the two apart.
        QTest::newRow("room given") << true << 1;
        QTest::newRow("no room") << false << 2;
    }

    void aGrownWindowKeepsItsMemory()
    {
        QFETCH(bool, given);
        QFETCH(int, made);
        madeMemory = 0;
        QWidget window;
        window.setWindowTitle(QStringLiteral("GrowthRoomTest"));
        window.resize(648, 446);
        window.winId();
        QVERIFY(window.backingStore());
        if (given)
            GrowthRoom::give(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(madeMemory >= 1);

        // Grown by a quarter each way, as a user enlarges a window; back;
        // and dragged out through the sizes between.
        drawnAt(window, QSize(810, 557));
        drawnAt(window, QSize(648, 446));
        for (int width = 658; width <= 810; width += 38)
            drawnAt(window, QSize(width, width * 446 / 648));
        QCOMPARE(madeMemory, made);
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(GrowthRoomTest)
#include "GrowthRoomTest.moc"
