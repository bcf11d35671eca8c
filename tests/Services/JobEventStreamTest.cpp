#include "Services/JobEventStream.h"
#include "Services/ServiceClient.h"

#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Zozodadi::Testing;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QString token = QStringLiteral("s3cret-token");

QByteArray eventJson(qint64 seq, const QByteArray& type)
{
    return R"({"seq":)" + QByteArray::number(seq) + R"(,"job_id":"job-1","at":"2024-05-04T10:00:00Z","type":")" + type
        + R"(","summary":"passo )" + QByteArray::number(seq) + R"("})";
}

QByteArray dataLine(qint64 seq, const QByteArray& type)
{
    return "data: " + eventJson(seq, type) + "\n\n";
}

// A feed whose connection drops before its announced end.
FakeResponse droppedFeed(QList<QByteArray> chunks)
{
    FakeResponse response = FakeResponse::eventStream(std::move(chunks), 10);
    response.header("Content-Length", "100000");
    return response;
}

struct Outcome {
    QList<JobEvent> events;
    std::optional<ServiceError> error;

    QList<qint64> seqs() const
    {
        QList<qint64> result;
        for (const JobEvent& e : events)
            result.append(e.seq);
        return result;
    }
};

QCoro::Task<Outcome> drain(JobEventStream* stream)
{
    Outcome outcome;
    try {
        while (std::optional<JobEvent> next = co_await stream->next())
            outcome.events.append(*next);
    } catch (const ServiceError& error) {
        outcome.error = error;
    }
    co_return outcome;
}

// The stream's connection attempts as the service saw them. Qt sends a GET
// once more on its own when the server closes the connection before Qt has
// read the answer; such a resend follows within milliseconds and belongs to
// the same attempt.
struct Attempts {
    explicit Attempts(FakeService& service)
    {
        clock.start();
        QObject::connect(&service, &FakeService::requestReceived, &service, [this](const RecordedRequest& request) {
            const qint64 now = clock.elapsed();
            if (starts.isEmpty() || now - last >= 400) {
                starts.append(now);
                requests.append(request);
            }
            last = now;
        });
    }
    qsizetype count() const { return starts.size(); }
    qint64 gap(qsizetype index) const { return starts.at(index) - starts.at(index - 1); }
    QByteArray lastEventID(qsizetype index) const { return requests.at(index).header("Last-Event-ID"); }

    QElapsedTimer clock;
    qint64 last = 0;
    QList<qint64> starts;
    QList<RecordedRequest> requests;
};

ServiceClient clientFor(const FakeService& service)
{
    return ServiceClient(ServiceConfiguration{service.url(QStringLiteral("/api")), token});
}

}  // namespace

class JobEventStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Line ends of every kind, lines split across writes, comments and other
    // fields: each data line is one event, handed over in order, repeats
    // included, until the terminal event.
    void deliversEventsInOrderUntilTheTerminalEvent()
    {
        FakeService service;
        Attempts attempts(service);
        const QByteArray first = "data: " + eventJson(1, "started");
        FakeResponse feed = FakeResponse::eventStream(
            {": ping\r\n", "event: progresso\r\nid: 99\r\nretry: 10\r\n", first.left(20), first.mid(20) + "\r",
             "\n\r\n" + dataLine(2, "action_started"), dataLine(2, "action_started"),
             "data: " + eventJson(3, "waiting_for_user") + "\r\r", dataLine(4, "action_completed") + dataLine(5, "completed"),
             dataLine(6, "started")},
            20);
        feed.keepOpen = true;
        service.route("GET", "/api/v1/jobs/job-1/events", feed);

        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), (QList<qint64>{1, 2, 2, 3, 4, 5}));
        QCOMPARE(outcome.events.at(3).type, JobEventType::waitingForUser);
        QCOMPARE(outcome.events.last().type, JobEventType::completed);
        QCOMPARE(outcome.events.first().summary, QStringLiteral("passo 1"));
        QVERIFY(stream->isFinished());

        const RecordedRequest request = service.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("Last-Event-ID"), QByteArray("0"));
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        QTest::qWait(1300);
        QCOMPARE(attempts.count(), 1);
    }

    void feedRequest()
    {
        const ServiceClient client(ServiceConfiguration{QUrl(QStringLiteral("https://h/api")), token});
        const QNetworkRequest request = JobEventStream::feedRequest(client, QStringLiteral("job-1"), 42);
        QCOMPARE(request.url().toString(), QStringLiteral("https://h/api/v1/jobs/job-1/events"));
        QCOMPARE(request.rawHeader("Accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.rawHeader("Last-Event-ID"), QByteArray("42"));
        QCOMPARE(request.rawHeader("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(request.transferTimeout(), 60 * 1000);
    }

    void resumePointStartsAtAfter()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", FakeResponse::eventStream({dataLine(6, "failed")}));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"), 5);
        QCOMPARE(runTask(drain(stream.get())).seqs(), QList<qint64>{6});
        QCOMPARE(service.lastRequest().header("Last-Event-ID"), QByteArray("5"));
    }

    // The service closing the feed ends the stream; whether the job is over
    // is for the caller to decide.
    void feedClosedWithoutTerminalEventEndsNormally()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events",
                      FakeResponse::eventStream({dataLine(1, "started"), "data: " + eventJson(2, "action_started")}));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), (QList<qint64>{1, 2}));
        QTest::qWait(1300);
        QCOMPARE(attempts.count(), 1);
    }

    // An answer of the service is final; its detail is the reason phrase,
    // since no body is read.
    void statusErrorsAreNeverRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<ServiceError>("expected");
        QTest::newRow("401") << 401 << ServiceError::unauthorized();
        QTest::newRow("404") << 404 << ServiceError::notFound(QStringLiteral("Not Found"));
        QTest::newRow("500") << 500 << ServiceError::rejected(500, QStringLiteral("Internal Server Error"));
    }

    void statusErrorsAreNeverRetried()
    {
        QFETCH(int, status);
        QFETCH(ServiceError, expected);
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", FakeResponse::json(status, R"({"detail":"do corpo"})"));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(outcome.events.isEmpty());
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, expected);
        QTest::qWait(1300);
        QCOMPARE(attempts.count(), 1);
    }

    void resumesAfterADroppedConnection()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events",
                      QList<FakeResponse>{droppedFeed({dataLine(1, "started"), dataLine(2, "action_started"),
                                                       dataLine(3, "action_returned"), dataLine(4, "action_completed")}),
                                          FakeResponse::eventStream({dataLine(5, "completed")})});
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(attempts.count(), 2);
        QCOMPARE(attempts.lastEventID(1), QByteArray("4"));
        QVERIFY2(attempts.gap(1) >= 950 && attempts.gap(1) < 1800, QByteArray::number(attempts.gap(1)));
    }

    // Every event handed over starts the failure count afresh: three lost
    // connections with events between them are three first failures, each
    // followed by the 1 s pause, and the stream carries on.
    void eventResetsTheFailureCount()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events",
                      QList<FakeResponse>{FakeResponse::cutHalfway(200, QByteArray(2000, ':')),
                                          droppedFeed({dataLine(1, "started")}),
                                          droppedFeed({dataLine(2, "action_started")}),
                                          FakeResponse::eventStream({dataLine(3, "completed")})});
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(attempts.count(), 4);
        QCOMPARE(attempts.lastEventID(1), QByteArray("0"));
        QCOMPARE(attempts.lastEventID(2), QByteArray("1"));
        QCOMPARE(attempts.lastEventID(3), QByteArray("2"));
        for (qsizetype i = 1; i < 4; ++i)
            QVERIFY2(attempts.gap(i) >= 950 && attempts.gap(i) < 1800, QByteArray::number(attempts.gap(i)));
    }

    // An event that does not read drops the connection like a transport
    // failure; the next connection resumes after the last good event.
    void unreadableEventIsRetried_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::newRow("broken JSON") << QByteArray("data: {\"seq\":2,\n");
        QTest::newRow("unknown type") << "data: " + eventJson(2, "paused") + "\n";
        QTest::newRow("object over two data lines") << QByteArray("data: {\"seq\":2,\ndata: \"job_id\":\"job-1\"}\n\n");
    }

    void unreadableEventIsRetried()
    {
        QFETCH(QByteArray, badLine);
        FakeService service;
        Attempts attempts(service);
        FakeResponse broken = FakeResponse::eventStream({dataLine(1, "started"), badLine, dataLine(9, "started")}, 10);
        broken.keepOpen = true;
        service.route("GET", "/api/v1/jobs/job-1/events",
                      QList<FakeResponse>{broken, FakeResponse::eventStream({dataLine(2, "completed")})});
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), (QList<qint64>{1, 2}));
        QCOMPARE(attempts.count(), 2);
        QCOMPARE(attempts.lastEventID(1), QByteArray("1"));
    }

    // Three failures in a row: pauses of 1 s and 2 s, three connections,
    // then the unreachable error; nothing afterwards.
    void givesUpAfterThreeFailuresInARow_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("lost connections") << FakeResponse::cutHalfway(200, QByteArray(2000, ':'));
        QTest::newRow("the same broken line") << FakeResponse::eventStream({"data: {broken\n"});
    }

    void givesUpAfterThreeFailuresInARow()
    {
        QFETCH(FakeResponse, answer);
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", answer);
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));

        QVERIFY(outcome.events.isEmpty());
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), ServiceError::Kind::Unreachable);
        QVERIFY(outcome.error->description().startsWith(QStringLiteral("Não foi possível falar com o serviço. ")));
        QCOMPARE(attempts.count(), 3);
        QVERIFY2(attempts.gap(1) >= 950 && attempts.gap(1) < 1800, QByteArray::number(attempts.gap(1)));
        QVERIFY2(attempts.gap(2) >= 1950 && attempts.gap(2) < 2800, QByteArray::number(attempts.gap(2)));
        QTest::qWait(500);
        QCOMPARE(attempts.count(), 3);
    }

    void consumerThatStopsEndsTheStream()
    {
        FakeService service;
        Attempts attempts(service);
        FakeResponse feed = FakeResponse::eventStream({dataLine(1, "started")});
        feed.keepOpen = true;
        service.route("GET", "/api/v1/jobs/job-1/events", feed);
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        QCOMPARE(runTask(stream->next())->seq, 1);
        stream.reset();
        QTest::qWait(1300);
        QCOMPARE(attempts.count(), 1);
    }

    void cancelDuringAPauseOpensNothingFurther()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", FakeResponse::cutHalfway(200, QByteArray(2000, ':')));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        QVERIFY(service.waitForRequests(1));
        QTest::qWait(300);
        stream->cancel();
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(outcome.events.isEmpty());
        QVERIFY(!outcome.error);
        QTest::qWait(1300);
        QCOMPARE(attempts.count(), 1);
    }

    void destroyingTheStreamEndsAPendingWait()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", FakeResponse::stall());
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        QCoro::Task<Outcome> pending = drain(stream.get());
        QVERIFY(service.waitForRequests(1));
        stream.reset();
        const Outcome outcome = runTask(std::move(pending));
        QVERIFY(outcome.events.isEmpty());
        QVERIFY(!outcome.error);
    }

    void refusedJobIdFailsAtOnce()
    {
        FakeService service;
        Attempts attempts(service);
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral(".."));
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, ServiceError::invalidResponse());
        QCOMPARE(attempts.count(), 0);
    }

    void jobIdIsOneSegment()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/a%2Fb%3Fc/events", FakeResponse::eventStream({dataLine(1, "completed")}));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("a/b?c"));
        QCOMPARE(runTask(drain(stream.get())).seqs(), QList<qint64>{1});
    }
};

QTEST_GUILESS_MAIN(JobEventStreamTest)
#include "JobEventStreamTest.moc"
