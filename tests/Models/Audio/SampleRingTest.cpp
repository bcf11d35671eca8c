#include "Models/Audio/MediaModule/SampleRing.h"

#include <QTest>
#include <numeric>
#include <vector>

using namespace Zozodadi;

// The ring between the decoding thread and the sound server's callback:
// samples come out in the order they went in, across the end of its
// storage, and no more go in than it holds.
class SampleRingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writes and reads in turn, of the sizes given; each read must give the
    // samples that follow the last one read.
    void inOrder_data()
    {
        QTest::addColumn<QList<int>>("steps"); // > 0: write that many, < 0: read that many
        QTest::addColumn<int>("left");
        QTest::newRow("within the storage") << QList<int> { 4, -3, 2, -3 } << 0;
        QTest::newRow("across its end") << QList<int> { 6, -5, 6, -7 } << 0;
        QTest::newRow("more than it holds") << QList<int> { 12, -8 } << 0;
        QTest::newRow("more asked than it has") << QList<int> { 3, -5, 8, -2 } << 6;
        QTest::newRow("full, emptied, full again") << QList<int> { 8, -8, 8, -4, 4, -8 } << 0;
    }
    void inOrder()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, left);
        SampleRing ring(8);
        float written = 0;
        float read = 0;
        for (const int step : steps) {
            if (step > 0) {
                std::vector<float> samples(static_cast<std::size_t>(step));
                std::iota(samples.begin(), samples.end(), written);
                const std::size_t taken = ring.write(samples.data(), samples.size());
                QCOMPARE(taken, std::min<std::size_t>(std::size_t(step), 8 - (std::size_t(written - read))));
                written += float(taken);
            } else {
                std::vector<float> into(std::size_t(-step), -1);
                const std::size_t taken = ring.read(into.data(), into.size(), 1);
                QCOMPARE(taken, std::min<std::size_t>(std::size_t(-step), std::size_t(written - read)));
                for (std::size_t i = 0; i < taken; ++i)
                    QCOMPARE(into[i], read + float(i));
                // Nothing is written past what was read.
                if (taken < into.size())
                    QCOMPARE(into[taken], -1.0f);
                read += float(taken);
            }
            QCOMPARE(ring.size(), std::size_t(written - read));
            QCOMPARE(ring.space(), 8 - ring.size());
        }
        QCOMPARE(ring.size(), std::size_t(left));
    }

    // What is read is scaled by the gain asked; a cleared ring gives
    // nothing, and takes a whole storage again.
    void gainAndClear()
    {
        SampleRing ring(4);
        const float samples[] = { 1, -0.5f, 0.25f };
        QCOMPARE(ring.write(samples, 3), 3u);
        float into[3] = {};
        QCOMPARE(ring.read(into, 2, 0.5f), 2u);
        QCOMPARE(into[0], 0.5f);
        QCOMPARE(into[1], -0.25f);
        ring.clear();
        QCOMPARE(ring.read(into, 3, 1), 0u);
        QCOMPARE(ring.write(samples, 3), 3u);
        QCOMPARE(ring.write(samples, 3), 1u);
    }
};

QTEST_APPLESS_MAIN(SampleRingTest)
#include "SampleRingTest.moc"
