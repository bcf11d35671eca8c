// A window given room to grow draws a larger size into the memory it has:
// on a real X server, the one Qt's backing store shares with it, where a
// new size past that memory makes new memory on both sides. Qt says in its
// X11 debug output each time it makes such memory; the test counts those.

#include "Views/Placement/GrowthRoom.h"

#include "Testing/RealDesktop.h"

#include <QBackingStore>
#include <QImage>
#include <QLoggingCategory>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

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

// The share of the whole pages of [from, from + bytes) the system holds in
// memory.
double residentShare(const uchar* from, qsizetype bytes)
{
    const auto page = qsizetype(::sysconf(_SC_PAGESIZE));
    const auto start = (quintptr(from) + page - 1) / page * page;
    const auto end = (quintptr(from) + quintptr(bytes)) / page * page;
    if (end <= start)
        return 0;
    std::vector<unsigned char> held((end - start) / page);
    if (::mincore(reinterpret_cast<void*>(start), end - start, held.data()) != 0)
        return -1;
    return double(std::count_if(held.cbegin(), held.cend(), [](unsigned char flags) { return flags & 1; }))
        / double(held.size());
}

// Whether the system takes the advice to map pages ahead of their use.
bool systemMapsAhead()
{
#ifdef MADV_POPULATE_WRITE
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    void* memory = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    const bool taken = ::madvise(memory, page, MADV_POPULATE_WRITE) == 0;
    ::munmap(memory, page);
    return taken;
#else
    return false;
#endif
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

    // The room past the window's own memory, untouched by its frames, is
    // mapped once the start is over, not by the frame that first reaches it.
    void theRoomIsMadeReadyLater()
    {
        QVERIFY2(systemMapsAhead(), "this system refuses to map pages ahead (MADV_POPULATE_WRITE)");
        QWidget window;
        window.setWindowTitle(QStringLiteral("GrowthRoomTest"));
        window.resize(648, 446);
        window.winId();
        GrowthRoom::give(&window);
        const auto* memory = static_cast<const QImage*>(window.backingStore()->paintDevice());
        QCOMPARE(memory->devType(), int(QInternal::Image));
        const uchar* bits = memory->constBits();
        const uchar* past = bits + memory->sizeInBytes();
        const auto room = qsizetype(memory->sizeInBytes() * (GrowthRoom::reserve - 1.05));
        QVERIFY2(residentShare(past, room) < 0.5, "the room was in memory before it was asked for");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        // The memory given the room is the one the window draws into.
        QCOMPARE(static_cast<const QImage*>(window.backingStore()->paintDevice())->constBits(), bits);
        QTRY_VERIFY_WITH_TIMEOUT(residentShare(past, room) > 0.99, int(GrowthRoom::prepareAfter.count()) + 3000);
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(GrowthRoomTest)
#include "GrowthRoomTest.moc"
