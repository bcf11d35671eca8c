#include "Models/AppModelFixture.h"
#include "Models/JobEventScript.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"

#include <QJsonDocument>
#include <QUuid>

using namespace AppModelFixture;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QByteArray jobsPath = "/v1/notebooks/nb-1/jobs";

QList<JobEvent> events(const QString& jobID, std::initializer_list<JobEventType> types)
{
    QList<JobEvent> list;
    qint64 seq = 0;
    for (const JobEventType type : types)
        list << jobEvent(++seq, type, jobID);
    return list;
}

// A feed that sends its events `delayMs` apart and then stays open.
FakeResponse openFeed(const QList<JobEvent>& sent, int delayMs)
{
    FakeResponse response = feed(sent, delayMs);
    response.keepOpen = true;
    return response;
}

QString eventsPath(const QString& jobID)
{
    return u"/v1/jobs/"_s + jobID + u"/events"_s;
}

} // namespace

// The service test: the diagnostic job it asks for and the events it follows
// into the model's probe run.
class AppModelProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachRunAsksWithAFreshKey()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(notebookID) });
        f.service.route("POST", jobsPath, { answer(probeJob(u"job-1"_s)), answer(probeJob(u"job-2"_s)) });
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(), feed(events(u"job-1"_s, { JobEventType::completed })));
        f.service.route("GET", eventsPath(u"job-2"_s).toUtf8(), feed(events(u"job-2"_s, { JobEventType::completed })));

        runTask(model.runProbe());
        runTask(model.runProbe());
        QStringList keys;
        for (const RecordedRequest& request : f.service.requests()) {
            if (request.method != "POST")
                continue;
            QCOMPARE(request.path(), jobsPath);
            QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument::fromJson(R"({"kind":"probe"})"));
            const QString key = QString::fromLatin1(request.header("idempotency-key"));
            QCOMPARE(key.size(), 36);
            QVERIFY(!QUuid::fromString(key).isNull());
            keys << key;
        }
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0) != keys.at(1));
        QCOMPARE(model.probe()->job->id, u"job-2"_s);
    }

    void runOutcomes_data()
    {
        QTest::addColumn<FakeResponse>("created");
        QTest::addColumn<FakeResponse>("feed");
        QTest::addColumn<bool>("job");
        QTest::addColumn<int>("eventCount");
        QTest::addColumn<std::optional<QString>>("error");
        using enum JobEventType;
        const FakeResponse made = answer(probeJob(u"job-1"_s));
        const std::optional<QString> none;
        const std::optional<QString> noAnswer = AppModel::probeEndedWithoutAnswer;
        QTest::newRow("completed") << made << feed(events(u"job-1"_s, { started, actionStarted, completed })) << true
                                   << 3 << none;
        // The service's verdict is the event itself, not an error.
        QTest::newRow("failed by the job")
            << made << feed(events(u"job-1"_s, { started, failed })) << true << 2 << none;
        QTest::newRow("ends without a final event")
            << made << feed(events(u"job-1"_s, { started, actionStarted })) << true << 2 << noAnswer;
        QTest::newRow("ends waiting for the user")
            << made << feed(events(u"job-1"_s, { started, waitingForUser })) << true << 2 << noAnswer;
        QTest::newRow("ends without any event") << made << feed({}) << true << 0 << noAnswer;
        QTest::newRow("stream refused") << made << FakeResponse::empty(500) << true << 0
                                        << std::optional(refusalText(500, u"erro interno do serviço"_s));
        QTest::newRow("job refused") << refusal() << feed({}) << false << 0 << std::optional(refusalText());
    }
    void runOutcomes()
    {
        QFETCH(FakeResponse, created);
        QFETCH(FakeResponse, feed);
        QFETCH(bool, job);
        QFETCH(int, eventCount);
        QFETCH(std::optional<QString>, error);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(notebookID) });
        f.service.route("POST", jobsPath, created);
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(), feed);
        QList<ProbeRun> seen;
        connect(&model, &AppModel::probeChanged, this, [&] { seen << *model.probe(); });

        runTask(model.runProbe());
        // A new run counts as running at once, before the service answers.
        QCOMPARE(seen.first(), ProbeRun());
        QVERIFY(seen.first().isRunning());
        const ProbeRun run = *model.probe();
        QCOMPARE(run.job.has_value(), job);
        QCOMPARE(run.events.size(), eventCount);
        QCOMPARE(run.error, error);
        QVERIFY(!run.isRunning());
        // The events are followed from the start.
        const QList<RecordedRequest> requests = f.service.requests();
        const auto followed = std::find_if(requests.cbegin(), requests.cend(),
            [](const RecordedRequest& request) { return request.path() == eventsPath(u"job-1"_s).toUtf8(); });
        QCOMPARE(followed != requests.cend(), job);
        if (job)
            QCOMPARE(followed->header("last-event-id"), QByteArray("0"));
        QCOMPARE(model.actionError(), std::nullopt);
        QCOMPARE(model.fileMessage(), std::nullopt);
        QVERIFY(f.recorded().isEmpty());
    }

    void nothingHappensWithoutAClientOrASelection_data()
    {
        QTest::addColumn<bool>("client");
        QTest::newRow("no client") << false;
        QTest::newRow("no selection") << true;
    }
    void nothingHappensWithoutAClientOrASelection()
    {
        QFETCH(bool, client);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(notebookID) });
        f.service.route("POST", jobsPath, answer(probeJob(u"job-1"_s)));
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(), feed(events(u"job-1"_s, { JobEventType::completed })));
        runTask(model.runProbe());
        const std::optional<ProbeRun> earlier = model.probe();
        QVERIFY(earlier && !earlier->isRunning());
        if (client)
            model.setSelectedNotebookID(std::nullopt);
        else
            f.tokens->write(QString());
        f.service.clearRequests();

        runTask(model.runProbe());
        QCOMPARE(model.probe(), earlier);
        QCOMPARE(f.service.requestCount(), 0);
    }

    // The first run's job reports an event every 1.5 s and its feed stays
    // open; a second run starts after its first event.
    void aSecondRunStopsTheFirst()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(notebookID) });
        f.service.route("POST", jobsPath, { answer(probeJob(u"job-1"_s)), answer(probeJob(u"job-2"_s)) });
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(),
            openFeed(events(u"job-1"_s, { JobEventType::started, JobEventType::actionStarted }), 1500));
        f.service.route("GET", eventsPath(u"job-2"_s).toUtf8(),
            feed(events(u"job-2"_s, { JobEventType::started, JobEventType::completed })));

        auto first = model.runProbe();
        QTRY_COMPARE(model.probe() ? model.probe()->events.size() : -1, 1);
        runTask(model.runProbe());
        // The first run ends at once instead of waiting for its next event.
        runTask(std::move(first), 1000);
        settle(1000);

        const ProbeRun run = *model.probe();
        QCOMPARE(run.job->id, u"job-2"_s);
        QCOMPARE(run.events, events(u"job-2"_s, { JobEventType::started, JobEventType::completed }));
        QCOMPARE(run.error, std::nullopt);
    }

    // A service that floods the test with events costs a bounded share: the
    // run keeps its newest events only, its steps are folded once per event
    // and come out as folding every event at once gives, the views hear of
    // them a bounded number of times a second, and the GUI thread keeps
    // turning all along.
    void aFloodOfEventsIsBounded()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(notebookID) });
        const qint64 count = 200000;
        const QList<JobEvent> flood = JobEventScript::flood(count, 12);
        f.service.route("POST", jobsPath, answer(probeJob(u"job-1"_s)));
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(), resumingFeed(flood, 1000));
        int announced = 0;
        qsizetype mostKept = 0;
        connect(&model, &AppModel::probeChanged, this, [&] {
            ++announced;
            mostKept = std::max(mostKept, model.probe() ? model.probe()->events.size() : 0);
        });

        StallWatch stalls;
        runTask(model.runProbe(), 60000);
        const qint64 took = stalls.elapsed();
        const qint64 longest = stalls.longest();
        const ProbeRun run = *model.probe();
        QVERIFY(!run.isRunning());
        QCOMPARE(run.error, std::nullopt);
        QCOMPARE(run.events, flood.mid(count - MissionRun::keptEvents));
        QCOMPARE(mostKept, MissionRun::keptEvents);
        QCOMPARE(run.summary, MissionSummary(flood));
        // 100 000 steps made (each start, and the end), the newest kept.
        QCOMPARE(run.summary.made(), 100000);
        QVERIFY(run.summary.steps().size() <= StepFold::keptSteps);
        QCOMPARE(run.summary.steps().last().id, u"fim-200000"_s);
        QCOMPARE(run.summary.done(), 99999);
        // The new run, its job and its end, and the events at most once an
        // interval, besides the first at once and the last at the end.
        const qint64 most = 3 + took / AppModel::probeAnnounceInterval.count() + 2;
        qInfo("%lld events in %lld ms, %d announcements, the GUI thread stood still for %lld ms at most", count, took,
            announced, longest);
        QVERIFY2(announced <= most, qPrintable(u"%1 > %2"_s.arg(announced).arg(most)));
        QVERIFY_FIGURE(longest <= 100, qPrintable(QString::number(longest)));
    }

    void anAccountMoveEmptiesTheProbe()
    {
        ModelFixture f;
        f.routeCheckFor(token, { notebook(notebookID) });
        AppModel& model = f.make();
        runTask(model.refresh());
        f.service.route("POST", jobsPath, answer(probeJob(u"job-1"_s)));
        f.service.route("GET", eventsPath(u"job-1"_s).toUtf8(),
            openFeed(events(u"job-1"_s, { JobEventType::started, JobEventType::actionStarted }), 1500));

        auto running = model.runProbe();
        QTRY_COMPARE(model.probe() ? model.probe()->events.size() : -1, 1);
        runTask(model.saveConnection(f.address(), u"outro"_s));
        QCOMPARE(model.probe(), std::nullopt);
        runTask(std::move(running), 1000);
        settle(1000);
        // Neither a late event nor the end of the stream comes back.
        QCOMPARE(model.probe(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(AppModelProbeTest)
#include "AppModelProbeTest.moc"
