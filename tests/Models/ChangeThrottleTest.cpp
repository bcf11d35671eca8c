#include "Models/ChangeThrottle.h"

#include "Models/JobEventScript.h"
#include "Models/SessionFixture.h"

using namespace SessionFixture;

namespace {

// Long enough that the calls a test makes one after the other, without the
// event loop in between, always fall inside one interval.
constexpr std::chrono::milliseconds interval { 200 };
// How long a test waits for an announcement the interval's end makes: the
// interval many times over, for a loaded machine.
constexpr int intervalEnd = 20 * int(interval.count());

} // namespace

// Announcements of a changing value: the first change after a quiet interval
// at once, those that follow within the interval once at its end, so that
// whoever is told last reads the last change.
class ChangeThrottleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void announcements_data()
    {
        QTest::addColumn<int>("changes"); // made one after the other
        QTest::addColumn<bool>("flushed"); // flush() right after them
        QTest::addColumn<int>("atOnce"); // announcements before the event loop runs
        QTest::addColumn<int>("inAll");
        QTest::newRow("one change") << 1 << false << 1 << 1;
        QTest::newRow("two changes in one interval") << 2 << false << 1 << 2;
        QTest::newRow("a burst") << 5 << false << 1 << 2;
        QTest::newRow("a burst flushed") << 5 << true << 2 << 2;
        QTest::newRow("one change flushed") << 1 << true << 1 << 1;
    }
    void announcements()
    {
        QFETCH(int, changes);
        QFETCH(bool, flushed);
        QFETCH(int, atOnce);
        QFETCH(int, inAll);
        // The value the listener reads when it is told.
        int value = 0;
        QList<int> read;
        ChangeThrottle throttle(interval, [&] { read << value; });
        for (int i = 0; i < changes; ++i) {
            ++value;
            throttle.changed();
        }
        if (flushed)
            throttle.flush();
        QCOMPARE(read.size(), atOnce);
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), inAll, intervalEnd);
        // Nothing is left waiting: the intervals that follow add nothing.
        QTest::qWait(3 * int(interval.count()));
        QCOMPARE(read.size(), inAll);
        QCOMPARE(read.first(), 1);
        QCOMPARE(read.last(), changes);
    }

    // Two events of a running mission arriving together: the first is
    // announced at once, the second at the interval's end, and whoever
    // follows the run then holds both although the feed stays open (no end
    // of the run announces what waited).
    void theLastEventOfABurstReachesTheListeners()
    {
        using namespace JobEventScript;
        Fixture f;
        const QList<JobEvent> burst { started(1), begins(2, u"pesquisa"_s) };
        FakeResponse feed = FakeResponse::eventStream({ feedText(burst) });
        feed.keepOpen = true;
        f.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-1"_s)));
        f.service.route("GET", "/v1/jobs/job-1/events", feed);
        const auto session = f.open();
        // What a view reads when it is told, as the views do.
        QList<qsizetype> seen;
        connect(session.get(), &NotebookSession::missionChanged, this,
            [&] { seen << (session->mission() ? session->mission()->events.size() : -1); });

        // Still following the open feed when the test ends: the fixture
        // calls the session off.
        QCoro::Task<void> mission = session->startMission(MissionCreate {});
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(1), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(seen.constLast(), 2, 15000);
        QVERIFY2(seen == QList<qsizetype>({ 0, 1, 2 }), qPrintable(u"%1 announcements"_s.arg(seen.size())));
        QCOMPARE(session->missionSummary().current().value_or(Step {}).title, summaryOf(2));
    }
};

QTEST_GUILESS_MAIN(ChangeThrottleTest)
#include "ChangeThrottleTest.moc"
