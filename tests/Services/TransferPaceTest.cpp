#include "Services/ServiceClient.h"
#include "Services/TransferPace.h"

#include <QTest>

using namespace Zozodadi;
using namespace std::chrono_literals;

namespace {

struct Pace {
    std::chrono::milliseconds window;
    qint64 leastBytes;
    std::chrono::milliseconds silence;
};

Pace paceOf(const ServiceClient::DownloadLimits& limits)
{
    return {limits.paceWindow, limits.paceBytes, limits.silence};
}

// Bytes arriving `at` ms on the transfer's clock.
struct Arrival {
    qint64 at;
    qint64 bytes;
};
using Arrivals = QList<Arrival>;

// `count` arrivals of `bytes` each, `every` ms apart, the first at `from`.
Arrivals steady(qint64 from, qint64 every, qint64 bytes, int count)
{
    Arrivals arrivals;
    for (int i = 0; i < count; ++i)
        arrivals.append({from + i * every, bytes});
    return arrivals;
}

constexpr qint64 kib = 1024;
constexpr qint64 mib = 1024 * kib;

}  // namespace

Q_DECLARE_METATYPE(Pace)
Q_DECLARE_METATYPE(Arrivals)

class TransferPaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What arrives, when, and the arrival the pace refuses (-1: none). A
    // transfer that kept its pace may fall silent for anything its silence
    // limit allows and go on; a trickle, each byte before the silence limit
    // runs out, ends about a silence limit after it fell behind, also after
    // a fast start.
    void keepsItsPace_data()
    {
        QTest::addColumn<Pace>("pace");
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<int>("endsAt");

        // The audio's limits at a hundredth of their time: 32 KiB in 30 s,
        // 60 s of silence allowed.
        const Pace hundredth{300ms, 328, 600ms};
        // 10 MiB in 160 ms, the last piece at 159 ms.
        const Arrivals fast = steady(0, 1, 64 * kib, 160);
        QTest::newRow("fast, then silent just under its silence limit")
            << hundredth << fast + steady(159 + 550, 100, 64 * kib, 10) << -1;
        QTest::newRow("fast, then silent as long as its silence limit")
            << hundredth << fast + Arrivals{{159 + 600, 1}} << -1;
        QTest::newRow("fast, then a byte a moment past its silence limit")
            << hundredth << fast + Arrivals{{159 + 601, 1}} << 160;
        QTest::newRow("fast and silent, again and again")
            << hundredth << fast + steady(709, 1, 64 * kib, 160) + steady(1418, 1, 64 * kib, 160) + Arrivals{{2127, 1}}
            << -1;
        QTest::newRow("a byte now and then, each before its silence limit")
            << hundredth << steady(0, 550, 1, 20) << 2;
        QTest::newRow("fast, then a byte now and then") << hundredth << fast + steady(709, 550, 1, 20) << 161;
        QTest::newRow("steady at its pace, for a hundred windows") << hundredth << steady(0, 300, 328, 100) << -1;
        // Its account of a silence's worth (two windows) drains by half a
        // window's least at each.
        QTest::newRow("steady at half its pace") << hundredth << steady(0, 300, 164, 20) << 5;
        // The pace runs from the first bytes, not from the first word of
        // the transfer: a service may think long before it answers.
        QTest::newRow("silent before its first bytes, then a byte now and then")
            << hundredth << Arrivals{{0, 0}, {5000, 0}} + steady(5000, 550, 1, 10) << 4;

        // The limits the client keeps, at their own time.
        const Pace audio = paceOf(ServiceClient::audioLimits);
        QTest::newRow("audio: fast, then silent for 59 s")
            << audio << steady(0, 100, mib, 10) + steady(900 + 59'000, 1000, 64 * kib, 60) << -1;
        // Its pace is 1092 B/s.
        QTest::newRow("audio: the slowest link, 1200 B/s for half an hour")
            << audio << steady(0, 1000, 1200, 1800) << -1;
        // 92 B/s behind, it spends its account of a minute at the pace
        // (64 KiB) in 710 s.
        QTest::newRow("audio: 1000 B/s, under its pace") << audio << steady(0, 1000, 1000, 1800) << 711;
        QTest::newRow("audio: a byte every 59 s") << audio << steady(0, 59'000, 1, 10) << 2;
        const Pace bundle = paceOf(ServiceClient::bundleLimits);
        QTest::newRow("bundle: fast, then silent for 4 min 59 s")
            << bundle << steady(0, 100, mib, 10) + steady(900 + 299'000, 1000, mib, 5) << -1;
        // Its pace is 874 B/s.
        QTest::newRow("bundle: a link of 1 KiB/s for an hour") << bundle << steady(0, 1000, kib, 3600) << -1;
        QTest::newRow("bundle: a byte every 4 min 59 s") << bundle << steady(0, 299'000, 1, 10) << 2;
    }
    void keepsItsPace()
    {
        QFETCH(Pace, pace);
        QFETCH(Arrivals, arrivals);
        QFETCH(int, endsAt);
        TransferPace kept(pace.window, pace.leastBytes, pace.silence);
        int refused = -1;
        for (int i = 0; i < arrivals.size() && refused < 0; ++i) {
            if (!kept.arrived(arrivals[i].bytes, std::chrono::milliseconds(arrivals[i].at)))
                refused = i;
        }
        QCOMPARE(refused, endsAt);
    }
};

QTEST_APPLESS_MAIN(TransferPaceTest)
#include "TransferPaceTest.moc"
