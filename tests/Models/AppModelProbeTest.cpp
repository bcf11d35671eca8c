#include "Models/AppModelFixture.h"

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
        QTRY_COMPARE(model.probe()->events.size(), 1);
        runTask(model.runProbe());
        // The first run ends at once instead of waiting for its next event.
        runTask(std::move(first), 1000);
        settle(1000);

        const ProbeRun run = *model.probe();
        QCOMPARE(run.job->id, u"job-2"_s);
        QCOMPARE(run.events, events(u"job-2"_s, { JobEventType::started, JobEventType::completed }));
        QCOMPARE(run.error, std::nullopt);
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
        QTRY_COMPARE(model.probe()->events.size(), 1);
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
