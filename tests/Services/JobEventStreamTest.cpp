#include "Services/JobEventStream.h"
#include "Services/ServiceClient.h"

#include "Services/ServiceTestSupport.h"
#include "Testing/FakeService.h"
#include "Testing/Figures.h"
#include "Testing/TaskRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Zozodadi;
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

// The stream's connection attempts as the service saw them. The requests Qt
// repeats on its own when the service closes a connection it was answering
// (RecordedRequest::repeated) belong to the attempt they repeat.
struct Attempts {
    explicit Attempts(FakeService& service)
    {
        clock.start();
        QObject::connect(&service, &FakeService::requestReceived, &service, [this](const RecordedRequest& request) {
            if (request.repeated)
                return;
            starts.append(clock.elapsed());
            requests.append(request);
        });
    }
    qsizetype count() const { return starts.size(); }
    qint64 gap(qsizetype index) const { return starts.at(index) - starts.at(index - 1); }
    QByteArray lastEventID(qsizetype index) const { return requests.at(index).header("Last-Event-ID"); }

    QElapsedTimer clock;
    QList<qint64> starts;
    QList<RecordedRequest> requests;
};

ServiceClient clientFor(const FakeService& service)
{
    return ServiceClient(ServiceConfiguration{service.url(QStringLiteral("/api")), token});
}

QString unreachable(const QString& reason)
{
    return ServiceError::unreachable(reason).description();
}

// A feed that sends as fast as the network takes it, from a thread of its
// own (so not paced by the event loop the stream runs on): an HTTP head, an
// opening, then `piece` over and over until the client goes away. Every
// connection is answered the same way.
class FloodingFeed {
public:
    FloodingFeed(QByteArray opening, QByteArray piece)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, opening, piece] {
            for (;;) {
                const int connection = ::accept(m_listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                ++m_connections;
                char request[4096];
                (void)::recv(connection, request, sizeof request, 0);
                const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                        "Connection: close\r\n\r\n"
                    + opening;
                bool open = ::send(connection, head.constData(), size_t(head.size()), MSG_NOSIGNAL) >= 0;
                while (open && !m_stopping)
                    open = ::send(connection, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) >= 0;
                ::close(connection);
            }
        });
    }
    ~FloodingFeed()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(m_port)); }
    int connections() const { return m_connections; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// The process's resident memory, sampled every few milliseconds while it
// runs: the highest it rose above where it stood at the start.
class ResidentMemory {
public:
    ResidentMemory()
        : m_start(current())
        , m_peak(m_start)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_peak = std::max(m_peak, current()); });
        m_timer.start(2);
    }
    qint64 growth() const { return std::max(m_peak, current()) - m_start; }

private:
    static qint64 current()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }

    QTimer m_timer;
    qint64 m_start;
    qint64 m_peak;
};

}  // namespace

class JobEventStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt warns when a reply is read after an abort or aborted after it
    // failed: none of that may happen here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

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

    // The service closing the feed before the job's final event (it went
    // down mid-job) is a failed attempt like a lost connection: the feed is
    // resumed after the last event received, under the same budget of three
    // attempts in a row, with the pauses the options give. A service back up
    // goes on; one that keeps closing the feed ends the stream normally once
    // the budget is spent (what that means is for the caller), also when it
    // sends the same events again each time, which are no progress; one that
    // stays down ends it with the unreachable error.
    void feedClosedWithoutTerminalEventIsResumed_data()
    {
        QTest::addColumn<QList<FakeResponse>>("feeds");
        QTest::addColumn<bool>("staysDown");
        // Long enough, where two attempts in a row ask the same, that the
        // service does not take the second for Qt repeating the first.
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QList<qint64>>("seqs");
        QTest::addColumn<QList<QByteArray>>("lastEventIDs");
        QTest::addColumn<QString>("error");
        const FakeResponse firstTwo = FakeResponse::eventStream({dataLine(1, "started"), dataLine(2, "action_started")});
        const FakeResponse nothingNew = FakeResponse::eventStream({": ping\n"});
        QTest::newRow("back up, the job goes on")
            << QList{firstTwo, FakeResponse::eventStream({dataLine(3, "action_completed"), dataLine(4, "completed")})}
            << false << 60 << QList<qint64>{1, 2, 3, 4} << QList<QByteArray>{"0", "2"} << QString();
        QTest::newRow("closed again and again")
            << QList{firstTwo, nothingNew} << false << 250 << QList<qint64>{1, 2} << QList<QByteArray>{"0", "2", "2"}
            << QString();
        QTest::newRow("the same events each time")
            << QList{firstTwo} << false << 250 << QList<qint64>{1, 2, 1, 2, 1, 2} << QList<QByteArray>{"0", "2", "2"}
            << QString();
        QTest::newRow("progress each time")
            << QList{firstTwo, FakeResponse::eventStream({dataLine(3, "action_completed")}),
                     FakeResponse::eventStream({dataLine(4, "action_started")}), nothingNew}
            << false << 250 << QList<qint64>{1, 2, 3, 4} << QList<QByteArray>{"0", "2", "3", "4", "4"} << QString();
        QTest::newRow("down for good")
            << QList{firstTwo} << true << 60 << QList<qint64>{1, 2} << QList<QByteArray>{"0"}
            << QStringLiteral("refused");
    }

    void feedClosedWithoutTerminalEventIsResumed()
    {
        QFETCH(QList<FakeResponse>, feeds);
        QFETCH(bool, staysDown);
        QFETCH(int, pauseMs);
        QFETCH(QList<qint64>, seqs);
        QFETCH(QList<QByteArray>, lastEventIDs);
        QFETCH(QString, error);
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", feeds);
        if (staysDown) {
            // Down while its first feed was being sent, and never back.
            connect(&service, &FakeService::streamPieceSent, &service, [&service](qsizetype piece) {
                if (piece == 1)
                    QTimer::singleShot(0, &service, [&service] { service.stop(); });
            });
        }
        const std::chrono::milliseconds pause(pauseMs);
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(
            QStringLiteral("job-1"), 0, JobEventStreamOptions{{}, std::chrono::seconds(60), pause});
        const Outcome outcome = runTask(drain(stream.get()));

        QCOMPARE(outcome.seqs(), seqs);
        QList<QByteArray> sent;
        for (qsizetype i = 0; i < attempts.count(); ++i)
            sent.append(attempts.lastEventID(i));
        QCOMPARE(sent, lastEventIDs);
        if (error.isEmpty()) {
            QVERIFY(!outcome.error);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->kind(), ServiceError::Kind::Unreachable);
        }
        // The pauses the options give: one after a first failure in a row,
        // two after a second; an event that moved on starts over.
        if (QTest::currentDataTag() == QByteArray("closed again and again")) {
            QVERIFY2(attempts.gap(1) >= pauseMs && attempts.gap(1) < 900, QByteArray::number(attempts.gap(1)));
            QVERIFY2(attempts.gap(2) >= 2 * pauseMs, QByteArray::number(attempts.gap(2)));
        }
        // Nothing is opened once the stream has ended.
        const qsizetype made = attempts.count();
        QTest::qWait(3 * pauseMs);
        QCOMPARE(attempts.count(), made);
    }

    // An answer of the service is final; its detail is the status's text,
    // since no body is read.
    void statusErrorsAreNeverRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<ServiceError>("expected");
        QTest::newRow("401") << 401 << ServiceError::unauthorized();
        QTest::newRow("404") << 404 << ServiceError::notFound(QStringLiteral("O serviço não encontrou o que foi pedido."));
        QTest::newRow("500") << 500 << ServiceError::rejected(500, QStringLiteral("erro interno do serviço"));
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
    // The feed may open with a byte order mark (`opening`, here split over
    // two writes), which is passed over; a NUL is one more character: in a
    // comment it is passed over, in an event it makes it unreadable.
    void unreadableEventIsRetried_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QList<QByteArray>>("opening");
        const QList<QByteArray> none;
        QTest::newRow("broken JSON") << QByteArray("data: {\"seq\":2,\n") << none;
        QTest::newRow("unknown type") << "data: " + eventJson(2, "paused") + "\n" << none;
        QTest::newRow("object over two data lines")
            << QByteArray("data: {\"seq\":2,\ndata: \"job_id\":\"job-1\"}\n\n") << none;
        const QByteArray nul(1, '\0');
        QTest::newRow("NUL after the JSON, a comment with a NUL, byte order marks")
            << ": ping" + nul + "pong\ndata: " + eventJson(2, "action_started") + nul + "\n"
            << QList<QByteArray>{"\xEF\xBB", "\xBF"};
    }

    void unreadableEventIsRetried()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QList<QByteArray>, opening);
        FakeService service;
        Attempts attempts(service);
        FakeResponse broken =
            FakeResponse::eventStream(opening + QList<QByteArray>{dataLine(1, "started"), badLine, dataLine(9, "started")}, 10);
        broken.keepOpen = true;
        const QByteArray reopening = opening.join();
        service.route("GET", "/api/v1/jobs/job-1/events",
                      QList<FakeResponse>{broken, FakeResponse::eventStream({reopening + dataLine(2, "completed")})});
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
        QTest::addColumn<QString>("reason");
        QTest::newRow("lost connections") << FakeResponse::cutHalfway(200, QByteArray(2000, ':'))
                                          << QStringLiteral("A conexão caiu antes do fim da resposta.");
        // What the reader found wrong (here a date, or a value the service
        // chose) reaches no user.
        const QString unreadable = QStringLiteral("O serviço enviou um evento que este app não entende.");
        QTest::newRow("the same broken line") << FakeResponse::eventStream({"data: {broken\n"}) << unreadable;
        QTest::newRow("a date the reader refuses")
            << FakeResponse::eventStream({"data: " + eventJson(1, "started").replace("2024-05-04T10:00:00Z", "ontem") + "\n"})
            << unreadable;
        QTest::newRow("a type the service made up")
            << FakeResponse::eventStream({"data: " + eventJson(1, "<b>pausado</b>") + "\n"}) << unreadable;
    }

    void givesUpAfterThreeFailuresInARow()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, reason);
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events", answer);
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()));

        QVERIFY(outcome.events.isEmpty());
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), ServiceError::Kind::Unreachable);
        QCOMPARE(outcome.error->description(), unreachable(reason));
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

    // A connection that stays silent for the inactivity limit is a failed
    // attempt like a lost one, on the session the options give.
    void stalledFeedIsRetried()
    {
        FakeService service;
        Attempts attempts(service);
        service.route("GET", "/api/v1/jobs/job-1/events",
                      QList<FakeResponse>{FakeResponse::stall(), FakeResponse::eventStream({dataLine(1, "completed")})});
        auto session = std::make_shared<ServiceTestSupport::RecordingSession>();
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(
            QStringLiteral("job-1"), 0, JobEventStreamOptions{session, std::chrono::milliseconds(300)});
        const Outcome outcome = runTask(drain(stream.get()));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.seqs(), QList<qint64>{1});
        QCOMPARE(attempts.count(), 2);
        QCOMPARE(session->requests.size(), 2);
        // The silence limit, then the pause, as the client counts them.
        const qint64 gap = session->madeAt.at(1) - session->madeAt.at(0);
        QVERIFY2(gap >= 1250 && gap < 2200, QByteArray::number(gap));
        QCOMPARE(session->requests.first().transferTimeout(), 300);

        // Silent every time: the third time is the last, in the user's words.
        service.route("GET", "/api/v1/jobs/job-2/events", FakeResponse::stall());
        stream = clientFor(service).events(QStringLiteral("job-2"), 0,
                                           JobEventStreamOptions{session, std::chrono::milliseconds(300)});
        const Outcome stalled = runTask(drain(stream.get()));
        QVERIFY(stalled.error);
        QCOMPARE(stalled.error->description(), unreachable(QStringLiteral("O serviço demorou demais para responder.")));
    }

    // A feed that never ends its line (or its event) costs a bounded amount
    // of memory and ends the connection as a failed attempt; Qt itself may
    // not read ahead of the stream without limit either.
    void endlessLineKeepsMemoryBounded_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("data line without end") << QByteArray("data: ") << QByteArray(64 * 1024, 'x');
        QTest::newRow("comment without end") << QByteArray(": ") << QByteArray(64 * 1024, 'x');
        QTest::newRow("event whose data never ends") << QByteArray() << QByteArray("data\n").repeated(16 * 1024);
    }

    void endlessLineKeepsMemoryBounded()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, piece);
        FloodingFeed feed(": ping\n" + opening, piece);

        ResidentMemory memory;
        std::unique_ptr<JobEventStream> stream =
            ServiceClient(ServiceConfiguration{feed.url(), token}).events(QStringLiteral("job-1"));
        const Outcome outcome = runTask(drain(stream.get()), 30000);
        const qint64 growth = memory.growth();

        QVERIFY(outcome.events.isEmpty());
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->description(), unreachable(QStringLiteral("O serviço enviou um evento grande demais.")));
        QCOMPARE(feed.connections(), 3);
        QVERIFY_FIGURE(growth < 16 * 1024 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth / 1024)));
    }

    // Several calls of next() waiting at once are served in the order they
    // were made; none is left waiting.
    void waitingCallsAreServedInOrder()
    {
        FakeService service;
        service.route("GET", "/api/v1/jobs/job-1/events",
                      FakeResponse::eventStream({dataLine(1, "started"), dataLine(2, "completed")}, 50));
        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        QCoro::Task<std::optional<JobEvent>> first = stream->next();
        QCoro::Task<std::optional<JobEvent>> second = stream->next();
        QCoro::Task<std::optional<JobEvent>> third = stream->next();
        QCOMPARE(runTask(std::move(first))->seq, 1);
        QCOMPARE(runTask(std::move(second))->seq, 2);
        QVERIFY(!runTask(std::move(third)));
    }

    // The feed follows a redirect only within the service's origin: the
    // token goes nowhere else.
    void redirectsStayWithinTheOrigin()
    {
        FakeService service;
        FakeService elsewhere;
        elsewhere.setFallback([](const RecordedRequest&) { return FakeResponse::eventStream({dataLine(1, "completed")}); });
        service.route("GET", "/api/v1/jobs/job-1/events",
                      FakeResponse::redirect(302, elsewhere.url(QStringLiteral("/steal")).toEncoded()));
        service.route("GET", "/api/v1/jobs/job-2/events", FakeResponse::redirect(307, "/api/v2/jobs/job-2/events"));
        service.route("GET", "/api/v2/jobs/job-2/events", FakeResponse::eventStream({dataLine(1, "completed")}));

        std::unique_ptr<JobEventStream> stream = clientFor(service).events(QStringLiteral("job-1"));
        const Outcome refused = runTask(drain(stream.get()));
        QVERIFY(refused.error);
        QCOMPARE(*refused.error, ServiceError::rejected(302, QStringLiteral("encontrado em outro endereço")));
        QCOMPARE(elsewhere.requestCount(), 0);

        stream = clientFor(service).events(QStringLiteral("job-2"));
        QCOMPARE(runTask(drain(stream.get())).seqs(), QList<qint64>{1});
        QCOMPARE(service.lastRequest().target, QByteArray("/api/v2/jobs/job-2/events"));
        QCOMPARE(service.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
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
