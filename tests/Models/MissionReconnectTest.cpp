#include "Models/AppModelFixture.h"
#include "Models/JobEventScript.h"

#include <QRegularExpression>

using namespace AppModelFixture;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QByteArray missionsPath = "/v1/notebooks/nb-1/missions";
const QByteArray productionsPath = "/v1/notebooks/nb-1/productions";
const QByteArray eventsPath = "/v1/jobs/job-1/events";
const QByteArray jobPath = "/v1/jobs/job-1";

MissionCreate request()
{
    MissionCreate mission;
    mission.format = u"aula"_s;
    mission.voiceIds = { u"v-1"_s };
    mission.focus = u"A máquina a vapor"_s;
    mission.minutes = 8;
    return mission;
}

Job jobWith(JobStatus status)
{
    Job made = job(u"job-1"_s);
    made.status = status;
    return made;
}

// What the job had sent when the service went away: its start and a step
// under way.
const QList<JobEvent> heard { JobEventScript::started(1), JobEventScript::begins(2, u"pesquisa"_s) };

// A model connected to a service listing one notebook, whose session runs a
// mission until the service goes away in the middle of it.
struct Lost : ModelFixture {
    AppModel& model = connected({ notebook(u"nb-1"_s) });
    std::shared_ptr<NotebookSession> session = model.session();

    // Starts the mission, lets the job be heard of, stops the service and
    // waits for the run to end there.
    void loseTheService()
    {
        FakeResponse opening = feed(heard);
        opening.keepOpen = true;
        service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        service.route("GET", eventsPath, opening);
        service.route("GET", productionsPath, answer(QList { production(u"p-old"_s) }));
        QVERIFY(session);
        QCoro::Task<void> mission = session->startMission(request());
        QTRY_COMPARE_WITH_TIMEOUT(session->mission() ? session->mission()->events.size() : -1, 2, 15000);
        service.stop();
        runTask(std::move(mission), 60000);
    }

    // What analytics heard of productions ("production_started:aula").
    QStringList productionEvents() const { return recorded().filter(QRegularExpression(u"^production_"_s)); }

    // The "Last-Event-ID" of each connection to the job's feed.
    QByteArrayList resumePoints() const
    {
        QByteArrayList points;
        for (const RecordedRequest& asked : service.requests()) {
            if (asked.path() == eventsPath && !asked.repeated)
                points << asked.header("last-event-id");
        }
        return points;
    }
};

} // namespace

// A mission whose event feed is lost with the service: the run is over as
// far as the app can follow it, but it has not failed; the next connection
// check reads the job again and follows it from where it stopped.
class MissionReconnectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While the service is away the run says the connection was lost, no
    // step is under way, and nothing is recorded of its end. Back up with
    // the job over, the check reads the job, follows the feed from the last
    // event heard, and the run ends as the job did: the productions are read
    // again, and one made meanwhile is focused.
    void theNextCheckReadsTheJobAgain_data()
    {
        QTest::addColumn<FakeResponse>("job"); // the service's answer about the job
        QTest::addColumn<QList<JobEvent>>("missed"); // the feed's events after the last one heard
        QTest::addColumn<QString>("error"); // "": none
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("focus"); // the production focused in the end; "": the one before
        using namespace JobEventScript;
        QTest::newRow("the job completed meanwhile")
            << answer(jobWith(JobStatus::completed)) << QList { completes(3, u"pesquisa"_s), ends(4) } << QString()
            << false << u"p-new"_s;
        QTest::newRow("the job failed meanwhile")
            << answer(jobWith(JobStatus::failed)) << QList { fails(3) } << QString() << true << QString();
        QTest::newRow("the service no longer knows the job")
            << FakeResponse::json(404, R"({"detail":"Tarefa não encontrada"})") << QList<JobEvent>()
            << u"Tarefa não encontrada"_s << true << QString();
    }
    void theNextCheckReadsTheJobAgain()
    {
        QFETCH(FakeResponse, job);
        QFETCH(QList<JobEvent>, missed);
        QFETCH(QString, error);
        QFETCH(bool, failed);
        QFETCH(QString, focus);
        Lost f;
        // Where the user looks meanwhile; a load of the notebook keeps it.
        const NotebookFocus before = NotebookFocus::source(u"s-1"_s);
        f.session->setFocus(before);
        f.loseTheService();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.session->mission());
        const MissionRun lost = *f.session->mission();
        QCOMPARE(lost.error, std::optional(NotebookSession::missionConnectionLost));
        QVERIFY(lost.connectionLost);
        QVERIFY(lost.finished());
        QVERIFY(!lost.failed());
        QCOMPARE(f.session->missionSummary().current(), std::nullopt);
        QCOMPARE(f.session->missionSummary().steps().constLast().state, Step::State::interrupted);
        QCOMPARE(f.productionEvents(), QStringList { u"production_started:aula"_s });
        QVERIFY(f.crashes->failures.isEmpty());
        QCOMPARE(f.session->focus(), before);

        f.service.route("GET", jobPath, job);
        f.service.route("GET", eventsPath, feed(heard + missed));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-new"_s), production(u"p-old"_s) }));
        f.service.route("GET", "/v1/productions/p-new", answer(detail(u"p-new"_s, u"Nova"_s)));
        QVERIFY(f.service.restart());
        f.service.clearRequests();
        runTask(f.model.refresh());
        QTRY_COMPARE_WITH_TIMEOUT(f.productionEvents().size(), 2, 15000);

        const MissionRun run = *f.session->mission();
        QCOMPARE(run.error, error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(!run.connectionLost);
        QVERIFY(run.finished());
        QCOMPARE(run.failed(), failed);
        QCOMPARE(run.events, heard + missed);
        QCOMPARE(
            f.productionEvents().constLast(), failed ? u"production_failed:aula"_s : u"production_completed:aula"_s);
        QCOMPARE(f.count(u"GET /v1/jobs/job-1"_s), 1);
        // Followed again only where the service knows the job, from the last
        // event heard.
        QCOMPARE(f.resumePoints(), missed.isEmpty() ? QByteArrayList() : QByteArrayList { "2" });
        QCOMPARE(idsOf(f.session->productions()), (QStringList { u"p-new"_s, u"p-old"_s }));
        QCOMPARE(f.session->focus(), focus.isEmpty() ? before : NotebookFocus::production(focus));
        // The step that ran when the service went away shows how it went
        // where the feed told; where nothing more is heard it stays
        // interrupted.
        MissionSummary steps(heard + missed);
        if (run.error)
            steps.interrupt();
        QCOMPARE(f.session->missionSummary(), steps);
        // A later check has nothing more to read.
        f.service.clearRequests();
        runTask(f.model.refresh());
        QVERIFY(f.service.waitForQuiet());
        QCOMPARE(f.count(u"GET /v1/jobs/job-1"_s), 0);
        QCOMPARE(f.productionEvents().size(), 2);
    }

    // Nobody checks the connection again: the session asks the service by
    // itself, soon after the loss and then less and less often, keeps
    // asking while it is away, and once it answers the run ends as the job
    // did, with no step of the user's.
    void theSessionAsksAgainByItself()
    {
        using namespace std::chrono_literals;
        using namespace JobEventScript;
        Lost f;
        f.session->setLostMissionChecks(100ms, 400ms);
        f.loseTheService();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.session->mission() && f.session->mission()->connectionLost);
        // Several checks find the service away still.
        QTest::qWait(1500);
        QVERIFY(f.session->mission()->connectionLost);
        QCOMPARE(f.productionEvents(), QStringList { u"production_started:aula"_s });

        f.service.route("GET", jobPath, answer(jobWith(JobStatus::completed)));
        f.service.route("GET", eventsPath, feed(heard + QList { completes(3, u"pesquisa"_s), ends(4) }));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-new"_s), production(u"p-old"_s) }));
        f.service.route("GET", "/v1/productions/p-new", answer(detail(u"p-new"_s, u"Nova"_s)));
        QVERIFY(f.service.restart());
        QTRY_COMPARE_WITH_TIMEOUT(f.productionEvents().size(), 2, 15000);
        QCOMPARE(f.productionEvents().constLast(), u"production_completed:aula"_s);
        const MissionRun run = *f.session->mission();
        QVERIFY(!run.connectionLost);
        QVERIFY(!run.failed());
        QCOMPARE(f.session->focus(), NotebookFocus::production(u"p-new"_s));
        // Over: nothing more is asked.
        f.service.clearRequests();
        QTest::qWait(1000);
        QCOMPARE(f.count(u"GET /v1/jobs/job-1"_s), 0);
    }

    // Each check that finds the service away still waits twice as long as
    // the one before for the next, up to a minute and no longer.
    void theChecksBackOffUpToAMinute()
    {
        Lost f;
        f.loseTheService();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.session->mission() && f.session->mission()->connectionLost);
        const auto pause = [&f] {
            return qint64(f.session->lostMissionCheckPause().value_or(std::chrono::milliseconds(-1)).count());
        };
        QCOMPARE(pause(), qint64(3000));
        for (const qint64 next : { 6000, 12000, 24000, 48000, 60000, 60000 }) {
            runTask(f.session->resumeLostMission());
            QVERIFY(f.session->mission()->connectionLost);
            QCOMPARE(pause(), next);
        }
    }

    // A feed given up although the service answers (it sends what cannot be
    // read) is no lost connection: the run fails with the feed's own text,
    // as before, and the next check does not read it again.
    void anUnreadableFeedIsAFailureStill()
    {
        Lost f;
        FakeResponse broken = FakeResponse::eventStream({ feedText(heard) + "data: {\"seq\": \n\n" });
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, broken);
        f.service.route("GET", jobPath, answer(jobWith(JobStatus::running)));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-old"_s) }));
        runTask(f.session->startMission(request()), 60000);

        const MissionRun run = *f.session->mission();
        const QString unreadable = u"O serviço enviou um evento que este app não entende."_s;
        QCOMPARE(run.error, std::optional(ServiceError::unreachable(unreadable).description()));
        QVERIFY(!run.connectionLost);
        QVERIFY(run.failed());
        QCOMPARE(f.productionEvents(), (QStringList { u"production_started:aula"_s, u"production_failed:aula"_s }));
        f.service.clearRequests();
        runTask(f.model.refresh());
        QVERIFY(f.service.waitForQuiet());
        QCOMPARE(f.count(u"GET /v1/jobs/job-1"_s), 0);
        QCOMPARE(f.resumePoints(), QByteArrayList());
    }
};

QTEST_GUILESS_MAIN(MissionReconnectTest)
#include "MissionReconnectTest.moc"
