#include "Models/JobEventScript.h"
#include "Models/SessionFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

using namespace SessionFixture;

Q_DECLARE_METATYPE(Zozodadi::NotebookFocus)
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QByteArray missionsPath = "/v1/notebooks/nb-1/missions";
const QByteArray productionsPath = "/v1/notebooks/nb-1/productions";
const QByteArray eventsPath = "/v1/jobs/job-1/events";

QStringList ids(const auto& records)
{
    QStringList result;
    for (const auto& record : records)
        result << record.id;
    return result;
}

MissionCreate request(const QString& format)
{
    MissionCreate mission;
    mission.format = format;
    mission.voiceIds = { u"v-1"_s, u"v-2"_s };
    mission.focus = u"A máquina a vapor"_s;
    mission.audience = u"estudantes"_s;
    mission.minutes = 8;
    return mission;
}

QList<JobEvent> events(std::initializer_list<JobEventType> types)
{
    QList<JobEvent> list;
    qint64 seq = 0;
    for (const JobEventType type : types)
        list << jobEvent(++seq, type);
    return list;
}

// Events this far apart are announced one by one, as they arrive: twice
// the interval that announcements keep at the least.
const int eachAnnounced = int(2 * NotebookSession::missionAnnounceInterval.count());

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("audio") == 5;
}

} // namespace

// The road of one production: the start, the events as they arrive, the end
// of the run, and the deletion of a production with its local files.
class NotebookSessionMissionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runFlags_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("lost"); // the error says the connection was lost
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("failed");
        using enum JobEventType;
        QTest::newRow("nothing yet") << QList<JobEvent>() << false << false << false << false;
        QTest::newRow("completed") << events({ started, completed }) << false << false << true << false;
        QTest::newRow("failed") << events({ started, failed }) << false << false << true << true;
        QTest::newRow("stream error") << events({ started, actionStarted }) << true << false << true << true;
        QTest::newRow("error without events") << QList<JobEvent>() << true << false << true << true;
        QTest::newRow("connection lost") << events({ started, actionStarted }) << true << true << true << false;
        QTest::newRow("waiting for the user")
            << events({ started, waitingForUser }) << false << false << false << false;
        QTest::newRow("only the last event counts") << events({ failed, started }) << false << false << false << false;
    }
    void runFlags()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(bool, error);
        QFETCH(bool, lost);
        QFETCH(bool, finished);
        QFETCH(bool, failed);
        const MissionRun run { job(u"job-1"_s), events, error ? std::optional(u"caiu"_s) : std::nullopt, lost };
        QCOMPARE(run.finished(), finished);
        QCOMPARE(run.failed(), failed);
    }

    void theRoadOfOneProduction()
    {
        Fixture f;
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath,
            feed(events({ JobEventType::started, JobEventType::actionStarted, JobEventType::actionCompleted,
                     JobEventType::completed }),
                eachAnnounced));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-new"_s), production(u"p-old"_s) }));
        f.service.route("GET", "/v1/productions/p-new", answer(detail(u"p-new"_s, u"Nova"_s)));
        const auto session = f.open();

        QSignalSpy hookChanged(session.get(), &NotebookSession::onProductionCreatedChanged);
        QList<NotebookFocus> hookCalls;
        const auto hook = [&] { hookCalls << session->focus(); };
        session->setOnProductionCreated(hook);
        session->setOnProductionCreated(hook);
        QCOMPARE(hookChanged.count(), 2);

        // The views see every event as it arrives, the events coming further
        // apart than the announcements may.
        QList<qsizetype> seen;
        connect(session.get(), &NotebookSession::missionChanged, this,
            [&] { seen << (session->mission() ? session->mission()->events.size() : -1); });

        runTask(session->startMission(request(u"aula"_s)));
        QCOMPARE(f.service.requests().first().body, ContractCoding::encoder().encode(request(u"aula"_s)));
        QCOMPARE(seen, QList<qsizetype>({ 0, 1, 2, 3, 4 }));
        QVERIFY(session->mission());
        QVERIFY(session->mission()->finished() && !session->mission()->failed());
        QCOMPARE(session->mission()->job, job(u"job-1"_s));
        QCOMPARE(session->missionError(), std::nullopt);
        QCOMPARE(f.recorded(), QStringList({ u"production_started:aula"_s, u"production_completed:aula"_s }));
        QCOMPARE(session->focus(), NotebookFocus::production(u"p-new"_s));
        // The hook is called once the new production is focused.
        QCOMPARE(hookCalls, QList { NotebookFocus::production(u"p-new"_s) });
        QCOMPARE(ids(f.archive.loadProductions(notebookID)), QStringList({ u"p-new"_s, u"p-old"_s }));
        QTRY_COMPARE(session->productionDetail(), std::optional(detail(u"p-new"_s, u"Nova"_s)));
        QVERIFY(f.crashes->failures.isEmpty());
    }

    // A long run takes each event without copying the earlier ones: the
    // events' storage moves only when it grows, a few times over hundreds
    // of events, not at every event.
    void eventsAreAppendedWithoutCopying()
    {
        Fixture f;
        QList<JobEvent> many { jobEvent(1, JobEventType::started) };
        for (qint64 seq = 2; seq < 600; ++seq)
            many << jobEvent(seq, seq % 2 ? JobEventType::actionCompleted : JobEventType::actionStarted);
        many << jobEvent(600, JobEventType::completed);
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, FakeResponse::eventStream({ feedText(many) }, 0));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        QSet<const JobEvent*> storages;
        qsizetype seen = 0;
        connect(session.get(), &NotebookSession::missionChanged, this, [&] {
            if (session->mission() && !session->mission()->events.isEmpty()) {
                storages.insert(session->mission()->events.constData());
                seen = session->mission()->events.size();
            }
        });
        runTask(session->startMission(request(u"aula"_s)));
        QCOMPARE(seen, many.size());
        QVERIFY(session->mission());
        QCOMPARE(session->mission()->events, many);
        QVERIFY2(storages.size() <= 30, qPrintable(QString::number(storages.size())));
    }

    // A service that sends events without end costs a bounded share: the
    // run keeps its newest events only, the views hear of them a bounded
    // number of times a second, and the summary still folds every event.
    void aFloodOfEventsIsBounded()
    {
        Fixture f;
        // A dozen actions taking turns, each started and completed.
        const qint64 count = 200000;
        const QList<JobEvent> flood = JobEventScript::flood(count, 12);
        // As fast as the connection takes them; a connection the stream
        // drops for reading too far ahead resumes after the last event read.
        f.service.route("GET", eventsPath, resumingFeed(flood, 1000));
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        int announced = 0;
        qsizetype mostKept = 0;
        connect(session.get(), &NotebookSession::missionChanged, this, [&] {
            ++announced;
            mostKept = std::max(mostKept, session->mission() ? session->mission()->events.size() : 0);
        });

        QElapsedTimer clock;
        clock.start();
        runTask(session->startMission(request(u"aula"_s)), 60000);
        const qint64 took = clock.elapsed();
        QVERIFY(session->mission());
        QVERIFY2(session->mission()->finished() && !session->mission()->failed(),
            qPrintable(session->mission()->error.value_or(u"sem erro; último evento %1"_s.arg(
                session->mission()->events.isEmpty() ? 0 : session->mission()->events.constLast().seq))));
        QCOMPARE(session->mission()->events, flood.mid(count - MissionRun::keptEvents));
        QCOMPARE(mostKept, MissionRun::keptEvents);
        QCOMPARE(session->missionSummary(), MissionSummary(flood));
        // The start, then at most one announcement an interval (the first at
        // once, the last at the end of the run).
        const qint64 most = 2 + took / NotebookSession::missionAnnounceInterval.count() + 1;
        qInfo("%lld events in %lld ms, %d announcements", count, took, announced);
        QVERIFY2(announced <= most, qPrintable(u"%1 > %2"_s.arg(announced).arg(most)));
        QCOMPARE(session->focus(), NotebookFocus::production(u"p-1"_s));
    }

    // The session keeps the summary of the run it shows as the events come:
    // after each one it is what folding the run's events gives, and a new
    // run starts it afresh.
    void theSummaryFollowsTheRunShown()
    {
        Fixture f;
        const auto step = [](qint64 seq, JobEventType type, const QString& action, const QString& jobID) {
            JobEvent made = jobEvent(seq, type, jobID);
            made.action = action;
            return made;
        };
        using enum JobEventType;
        const QList<JobEvent> first { jobEvent(1, started), step(2, actionStarted, u"a"_s, u"job-1"_s),
            step(3, actionStarted, u"b"_s, u"job-1"_s), step(4, actionReturned, u"a"_s, u"job-1"_s),
            step(5, actionCompleted, u"b"_s, u"job-1"_s), jobEvent(6, completed) };
        // Repeated and out of order, as a stream may deliver them.
        const QList<JobEvent> second { step(3, actionStarted, u"a"_s, u"job-2"_s),
            step(3, actionStarted, u"a"_s, u"job-2"_s), step(2, actionCompleted, u"a"_s, u"job-2"_s),
            step(7, actionStarted, u"c"_s, u"job-2"_s), jobEvent(8, failed, u"job-2"_s) };
        f.service.route("POST", missionsPath, QList { answer(job(u"job-1"_s)), answer(job(u"job-2"_s)) });
        f.service.route("GET", eventsPath, feed(first, eachAnnounced));
        f.service.route("GET", "/v1/jobs/job-2/events", feed(second, eachAnnounced));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        QCOMPARE(session->missionSummary(), MissionSummary());
        int checked = 0;
        connect(session.get(), &NotebookSession::missionChanged, this, [&] {
            QVERIFY(session->mission());
            QVERIFY(session->missionSummary() == MissionSummary(session->mission()->events));
            ++checked;
        });

        runTask(session->startMission(request(u"aula"_s)));
        QCOMPARE(session->missionSummary().steps().size(), 3);
        QCOMPARE(session->missionSummary().counts(), u"2 passos · ↩ 1 volta"_s);
        runTask(session->startMission(request(u"aula"_s)));
        QCOMPARE(session->mission()->job, job(u"job-2"_s));
        QCOMPARE(session->missionSummary(), MissionSummary(second));
        QCOMPARE(session->missionSummary().counts(), u"1 passo"_s);
        QCOMPARE(session->missionSummary().current()->id, u"c"_s);
        // Each run's start and each of its events; their ends change nothing
        // (the same events, no error), so they are not announced.
        QCOMPARE(checked, 1 + first.size() + 1 + second.size());
    }

    // Every way a run can end short of a new production: "production_failed"
    // goes to analytics and to crash reporting, nothing is focused, no hook
    // is called, and the next production can start.
    void aRunThatEndsWithoutAProduction_data()
    {
        QTest::addColumn<FakeResponse>("feed");
        QTest::addColumn<QList<Production>>("listed");
        QTest::addColumn<QString>("error");
        using enum JobEventType;
        const QList<Production> one { production(u"p-1"_s) };
        QTest::newRow("last event failed") << feed(events({ started, failed })) << one << QString();
        QTest::newRow("no production after the reload")
            << feed(events({ started, completed })) << QList<Production>() << QString();
        QTest::newRow("stream ends without a final event")
            << feed(events({ started, actionStarted })) << one << NotebookSession::missionEndedWithoutAnswer;
        // The feed's refusal is told by its status alone.
        QTest::newRow("stream refused") << FakeResponse::empty(500) << one
                                        << refusalText(500, u"erro interno do serviço"_s);
    }
    void aRunThatEndsWithoutAProduction()
    {
        QFETCH(FakeResponse, feed);
        QFETCH(QList<Production>, listed);
        QFETCH(QString, error);
        Fixture f;
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, feed);
        f.service.route("GET", productionsPath, answer(listed));
        const auto session = f.open();
        int hookCalls = 0;
        session->setOnProductionCreated([&] { ++hookCalls; });
        session->setFocus(NotebookFocus::source(u"s-1"_s));

        runTask(session->startMission(request(u"podcast"_s)));
        QVERIFY(session->mission());
        QCOMPARE(session->mission()->error, error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(session->mission()->finished());
        QCOMPARE(f.count(u"GET /v1/notebooks/nb-1/productions"_s), 1);
        QCOMPARE(ids(session->productions()), ids(listed));
        QCOMPARE(f.recorded(), QStringList({ u"production_started:podcast"_s, u"production_failed:podcast"_s }));
        QCOMPARE(f.crashes->failures.size(), 1);
        QCOMPARE(f.crashes->failures.first().first, u"zozodadi_production_failed"_s);
        QCOMPARE(f.crashes->failures.first().second, std::optional(qMakePair(u"format"_s, u"podcast"_s)));
        QCOMPARE(session->focus(), NotebookFocus::source(u"s-1"_s));
        QCOMPARE(hookCalls, 0);

        runTask(session->startMission(request(u"podcast"_s)));
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/missions"_s), 2);
    }

    // The service going down mid-mission closes the feed without the job's
    // final event. The run goes on through the stream's attempts (the
    // fixture's pauses are short) and is resumed after the last event: a
    // service back up finishes the job. Only when the attempts are spent
    // does the run end: as a lost connection, not failed and with nothing
    // recorded yet, when the service stays down; failed with the session's
    // text when it keeps closing the feed; and then no step is under way any
    // more.
    void aServiceThatGoesDownMidMission_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QList<qint64>>("seqs");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QString>("error"); // "": none
        QTest::newRow("back up at once") << true << true << QList<qint64> { 1, 2, 3, 4 } << 2 << QString();
        QTest::newRow("down for good") << true << false << QList<qint64> { 1, 2 } << 1
                                       << NotebookSession::missionConnectionLost;
        QTest::newRow("up, but closing every feed")
            << false << false << QList<qint64> { 1, 2 } << 3 << NotebookSession::missionEndedWithoutAnswer;
    }
    void aServiceThatGoesDownMidMission()
    {
        QFETCH(bool, stopped);
        QFETCH(bool, restarted);
        QFETCH(QList<qint64>, seqs);
        QFETCH(int, connections);
        QFETCH(QString, error);
        using enum JobEventType;
        const QList<JobEvent> all = events({ started, actionStarted, actionCompleted, completed });
        Fixture f;
        // Long enough that the service tells a second attempt asking the same
        // from Qt repeating the first.
        f.events.retryPause = std::chrono::milliseconds(250);
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        FakeResponse first = feed(all.mid(0, 2));
        first.keepOpen = stopped;
        // Back up, the service answers a resumed feed with what followed.
        f.service.route("GET", eventsPath, restarted ? QList { first, feed(all) } : QList { first });
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        session->setFocus(NotebookFocus::source(u"s-1"_s));
        // The feed's connections (Qt's own repeats of a request the service
        // closed on are not the stream's), and how many there had been when
        // the run first showed an error.
        const auto feedConnections = [&] {
            int count = 0;
            for (const RecordedRequest& request : f.service.requests())
                count += request.path() == eventsPath && !request.repeated;
            return count;
        };
        std::optional<int> failedAfter;
        connect(session.get(), &NotebookSession::missionChanged, this, [&] {
            if (!failedAfter && session->mission() && session->mission()->error)
                failedAfter = feedConnections();
        });

        QCoro::Task<void> mission = session->startMission(request(u"podcast"_s));
        if (stopped) {
            // No run is shown until the service has answered the start:
            // its events are counted only once there is one.
            QTRY_COMPARE(session->mission() ? session->mission()->events.size() : -1, 2);
            QVERIFY2(session->missionSummary().current(),
                qPrintable(session->mission()->error.value_or(u"sem erro, %1 conexões"_s.arg(feedConnections()))));
            QCOMPARE(session->missionSummary().current().value_or(Step {}).id, u"acao-2"_s);
            f.service.stop();
            if (restarted)
                QVERIFY(f.service.restart());
        }
        runTask(std::move(mission));

        const MissionRun run = *session->mission();
        QList<qint64> received;
        for (const JobEvent& event : run.events)
            received << event.seq;
        QCOMPARE(received, seqs);
        QCOMPARE(feedConnections(), connections);
        if (error.isEmpty()) {
            QCOMPARE(run.error, std::nullopt);
            QVERIFY(!failedAfter);
            QCOMPARE(session->focus(), NotebookFocus::production(u"p-1"_s));
            QCOMPARE(f.recorded().constLast(), u"production_completed:podcast"_s);
            return;
        }
        QCOMPARE(run.error, std::optional(error));
        QCOMPARE(failedAfter, std::optional(connections));
        const bool lost = error == NotebookSession::missionConnectionLost;
        QCOMPARE(run.connectionLost, lost);
        QCOMPARE(run.failed(), !lost);
        QCOMPARE(session->focus(), NotebookFocus::source(u"s-1"_s));
        QCOMPARE(f.recorded().constLast(), lost ? u"production_started:podcast"_s : u"production_failed:podcast"_s);
        // The step that ran when the job was last heard of is under way no more.
        QCOMPARE(session->missionSummary().current(), std::nullopt);
        QCOMPARE(session->missionSummary().steps().size(), 1);
        QCOMPARE(session->missionSummary().steps().first().state, Step::State::interrupted);
    }

    void aFailedReloadFocusesTheFirstProductionHeld()
    {
        Fixture f;
        f.archive.saveProductions({ production(u"p-old"_s) }, notebookID);
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, feed(events({ JobEventType::started, JobEventType::completed })));
        f.service.route("GET", productionsPath, refusal(500));
        const auto session = f.open();
        int hookCalls = 0;
        session->setOnProductionCreated([&] { ++hookCalls; });
        session->setFocus(NotebookFocus());

        runTask(session->startMission(request(u"video"_s)));
        QCOMPARE(session->focus(), NotebookFocus::production(u"p-old"_s));
        QCOMPARE(hookCalls, 1);
        // A format outside the catalogue travels as "other".
        QCOMPARE(f.recorded(), QStringList({ u"production_started:other"_s, u"production_completed:other"_s }));
    }

    void aStartWhileARunIsUnfinishedDoesNothing()
    {
        Fixture f;
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, FakeResponse::held(feed(events({ JobEventType::completed }))));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();

        QCoro::Task<void> first = session->startMission(request(u"podcast"_s));
        QTRY_COMPARE(f.service.heldCount(), 1);
        const std::optional<MissionRun> running = session->mission();
        QVERIFY(running && !running->finished());
        QSignalSpy missionChanged(session.get(), &NotebookSession::missionChanged);
        QSignalSpy errorChanged(session.get(), &NotebookSession::missionErrorChanged);

        runTask(session->startMission(request(u"sermao"_s)));
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/missions"_s), 1);
        QCOMPARE(missionChanged.count(), 0);
        QCOMPARE(errorChanged.count(), 0);
        QCOMPARE(f.recorded(), QStringList { u"production_started:podcast"_s });

        f.service.releaseHeld();
        runTask(std::move(first));
        QCOMPARE(f.recorded().constLast(), u"production_completed:podcast"_s);
    }

    // Before the service has answered a start, no run shows it: the flag
    // does, and a second start is refused meanwhile, however it ends.
    void aStartWhileAnotherWaitsForTheServiceDoesNothing_data()
    {
        QTest::addColumn<FakeResponse>("created");
        QTest::addColumn<bool>("runs");
        QTest::newRow("accepted") << answer(job(u"job-1"_s)) << true;
        QTest::newRow("refused") << refusal(503, "sem vaga") << false;
    }
    void aStartWhileAnotherWaitsForTheServiceDoesNothing()
    {
        QFETCH(FakeResponse, created);
        QFETCH(bool, runs);
        Fixture f;
        f.service.route("POST", missionsPath, FakeResponse::held(created));
        f.service.route("GET", eventsPath, feed(events({ JobEventType::completed })));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        QSignalSpy starting(session.get(), &NotebookSession::startingMissionChanged);

        QCoro::Task<void> first = session->startMission(request(u"podcast"_s));
        QVERIFY(session->startingMission());
        QTRY_COMPARE(f.service.heldCount(), 1);
        runTask(session->startMission(request(u"podcast"_s)));
        QVERIFY(session->startingMission());

        // The run shows before the flag goes, so no moment lets a start by.
        connect(session.get(), &NotebookSession::startingMissionChanged, this,
            [&] { QCOMPARE(session->mission().has_value(), runs); });
        f.service.releaseHeld();
        runTask(std::move(first));
        QVERIFY(!session->startingMission());
        QCOMPARE(starting.count(), 2);
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/missions"_s), 1);
        QCOMPARE(session->missionError().has_value(), !runs);
    }

    void aFailedStartKeepsThePreviousRun()
    {
        Fixture f;
        f.service.route("POST", missionsPath, QList { answer(job(u"job-1"_s)), refusal(503, "sem vaga") });
        f.service.route("GET", eventsPath, feed(events({ JobEventType::completed })));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        const auto session = f.open();
        runTask(session->startMission(request(u"podcast"_s)));
        const std::optional<MissionRun> previous = session->mission();

        runTask(session->startMission(request(u"radedavu"_s)));
        QCOMPARE(session->missionError(), refusalText(503, u"sem vaga"_s));
        QCOMPARE(session->mission(), previous);
        QCOMPARE(f.recorded().constLast(), u"production_failed:radedavu"_s);
        QCOMPARE(f.crashes->failures.size(), 1);
        QCOMPARE(f.crashes->failures.first().second, std::optional(qMakePair(u"format"_s, u"radedavu"_s)));

        // The next start that goes ahead clears the text.
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        runTask(session->startMission(request(u"podcast"_s)));
        QCOMPARE(session->missionError(), std::nullopt);
    }

    // The owner replaced the session while its mission ran: the mission is
    // still followed to its end, recorded and announced.
    void aReplacedSessionFinishesItsMission()
    {
        Fixture f;
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, FakeResponse::held(feed(events({ JobEventType::completed }))));
        f.service.route("GET", productionsPath, answer(QList { production(u"p-1"_s) }));
        auto session = f.open();
        int hookCalls = 0;
        session->setOnProductionCreated([&] { ++hookCalls; });
        QPointer<NotebookSession> replaced(session.get());

        QCoro::Task<void> mission = session->startMission(request(u"aula"_s));
        QTRY_COMPARE(f.service.heldCount(), 1);
        session.reset();
        QVERIFY(replaced);

        f.service.releaseHeld();
        runTask(std::move(mission));
        QCOMPARE(hookCalls, 1);
        QCOMPARE(f.recorded(), QStringList({ u"production_started:aula"_s, u"production_completed:aula"_s }));
        QVERIFY(!replaced);
    }

    void deletingAProduction_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<NotebookFocus>("focusAfter");
        QTest::newRow("the focused production") << u"p-1"_s << true << NotebookFocus();
        QTest::newRow("another production") << u"p-2"_s << true << NotebookFocus::production(u"p-1"_s);
        QTest::newRow("audio never downloaded") << u"p-3"_s << true << NotebookFocus::production(u"p-1"_s);
        QTest::newRow("refused") << u"p-2"_s << false << NotebookFocus::production(u"p-1"_s);
        QTest::newRow("id that is no file name") << u"../fora"_s << true << NotebookFocus::production(u"p-1"_s);
    }
    void deletingAProduction()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QFETCH(NotebookFocus, focusAfter);
        Fixture f;
        const QStringList listed { u"p-1"_s, u"p-2"_s, u"p-3"_s, u"../fora"_s };
        QList<Production> productions;
        for (const QString& each : listed)
            productions << production(each);
        f.archive.saveProductions(productions, notebookID);
        f.archive.saveProduction(detail(u"p-1"_s, u"Um"_s));
        f.archive.saveProduction(detail(u"p-2"_s, u"Dois"_s));
        const QString folder = f.archive.productionsDirectory();
        QVERIFY(touch(folder + u"/p-1.m4a"_s) && touch(folder + u"/p-2.m4a"_s));
        // What "../fora" would name beside the productions' folder.
        const QString outside = f.archive.directory() + u"/fora.m4a"_s;
        QVERIFY(touch(outside));
        f.service.setFallback([accepted](const RecordedRequest& request) {
            return request.method == "DELETE" ? (accepted ? FakeResponse::empty(204) : refusal(500, "não"))
                                              : refusal(404, "Not Found");
        });
        f.connected = false;
        const auto session = f.open();
        settle();
        f.connected = true;

        runTask(session->remove(production(id)));
        QCOMPARE(f.requests(),
            QStringList { u"DELETE /v1/productions/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)) });
        QStringList left = listed;
        if (accepted)
            left.removeAll(id);
        QCOMPARE(ids(session->productions()), left);
        QCOMPARE(ids(f.archive.loadProductions(notebookID)), left);
        QCOMPARE(session->focus(), focusAfter);
        QCOMPARE(session->actionError(), accepted ? std::nullopt : std::optional(refusalText(500, u"não"_s)));
        for (const QString& each : { u"p-1"_s, u"p-2"_s }) {
            const bool gone = accepted && each == id;
            QCOMPARE(f.archive.loadProduction(each).has_value(), !gone);
            QCOMPARE(QFile::exists(folder + u'/' + each + u".m4a"_s), !gone);
        }
        QVERIFY(QFile::exists(outside));
        // The production on screen keeps its detail; the player decides.
        QCOMPARE(session->productionDetail(), std::optional(detail(u"p-1"_s, u"Um"_s)));
    }
};

QTEST_GUILESS_MAIN(NotebookSessionMissionTest)
#include "NotebookSessionMissionTest.moc"
