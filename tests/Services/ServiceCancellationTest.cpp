#include "Services/ServiceCancellation.h"

#include "Services/JobEventStream.h"
#include "Services/ServiceClient.h"
#include "Services/ServiceTestSupport.h"
#include "Services/TransferError.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace ServiceTestSupport;

namespace {

const QString token = QStringLiteral("s3cret-token");

// One operation of the client; its result, if any, is dropped.
using Call = std::function<QCoro::Task<void>(ServiceClient)>;

template <class T> QCoro::Task<void> dropResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

struct Fixture {
    FakeService service;
    QTemporaryDir folder;
    QString destination = folder.filePath(QStringLiteral("pr-1.m4a"));
    QString source = folder.filePath(QStringLiteral("notas.txt"));
    ServiceClient client { ServiceConfiguration { service.url(), token } };

    Fixture()
    {
        service.setFallback([](const RecordedRequest&) { return FakeResponse::stall(); });
        QFile file(destination);
        file.open(QIODevice::WriteOnly);
        file.write("old audio");
        QFile text(source);
        text.open(QIODevice::WriteOnly);
        text.write("a file to upload");
    }

    // Nothing but the old destination and the upload's source in the folder.
    bool folderUntouched() const
    {
        QFile file(destination);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "old audio"
            && QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() == 2;
    }
};

// What each kind of operation becomes in a test: a question that waits for
// its answer, an upload, a download, the flow diagram.
QList<QPair<const char*, std::function<Call(const Fixture&)>>> operations()
{
    return {
        { "question",
            [](const Fixture&) {
                return Call([](ServiceClient c) {
                    return dropResult(c.sendMessage(QStringLiteral("c-1"), QStringLiteral("E agora?")));
                });
            } },
        { "upload",
            [](const Fixture& f) {
                return Call([path = f.source](
                                ServiceClient c) { return dropResult(c.uploadSource(QStringLiteral("nb-1"), path)); });
            } },
        { "download",
            [](const Fixture& f) {
                return Call(
                    [path = f.destination](ServiceClient c) { return c.downloadAudio(QStringLiteral("pr-1"), path); });
            } },
        { "flow diagram",
            [](const Fixture&) {
                return Call([](ServiceClient c) { return dropResult(c.flowSVG(QStringLiteral("pr-1"))); });
            } },
    };
}

// A session that hands every reply it makes to `made`.
class WatchedSession : public QNetworkAccessManager {
public:
    std::function<void(QNetworkReply*)> made;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        if (made)
            made(reply);
        return reply;
    }
};

ServiceError cancellation(QCoro::Task<void> task)
{
    try {
        // Reading a long answer takes seconds on a busy machine.
        runTask(std::move(task), 60000);
    } catch (const ServiceError& error) {
        return error;
    }
    qFatal("the call was not cancelled");
}

} // namespace

Q_DECLARE_METATYPE(Call)

class ServiceCancellationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    // Cancelling calls off an exchange that would otherwise wait for its
    // time limit (minutes for a question or an upload): the caller hears at
    // once, from the event loop rather than from inside cancel(), and a
    // download leaves its destination as it was.
    void cancelCallsOffARunningExchange_data()
    {
        QTest::addColumn<int>("operation");
        for (int i = 0; i < operations().size(); ++i)
            QTest::newRow(operations().at(i).first) << i;
    }

    void cancelCallsOffARunningExchange()
    {
        QFETCH(int, operation);
        Fixture f;
        const Call call = operations().at(operation).second(f);
        ServiceCancellation requests;
        QCoro::Task<void> running = call(f.client.cancellable(requests));
        QVERIFY(f.service.waitForRequests(1));
        QElapsedTimer clock;
        clock.start();
        requests.cancel();
        QVERIFY(requests.isCancelled());
        QVERIFY(!running.isReady());

        const ServiceError error = cancellation(std::move(running));
        QVERIFY(error.isCancellation());
        QCOMPARE(error, ServiceError::cancelled());
        QCOMPARE(error.kind(), ServiceError::Kind::Unreachable);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(f.folderUntouched());
        QCOMPARE(f.service.requestCount(), 1);
    }

    // The owner may simply drop its cancellation, as a model does when it
    // goes away or moves to another account.
    void droppingTheCancellationCancels()
    {
        Fixture f;
        auto requests = std::make_unique<ServiceCancellation>();
        QCoro::Task<void> running = dropResult(f.client.cancellable(*requests).notebooks());
        QVERIFY(f.service.waitForRequests(1));
        requests.reset();
        QVERIFY(cancellation(std::move(running)).isCancellation());
    }

    // Under a cancellation that came already nothing is sent at all.
    void cancelledBeforehandSendsNothing_data() { cancelCallsOffARunningExchange_data(); }

    void cancelledBeforehandSendsNothing()
    {
        QFETCH(int, operation);
        Fixture f;
        ServiceCancellation requests;
        requests.cancel();
        const ServiceClient client = f.client.cancellable(requests);
        QVERIFY(cancellation(operations().at(operation).second(f)(client)).isCancellation());
        std::unique_ptr<JobEventStream> stream = client.events(QStringLiteral("job-1"));
        QVERIFY(stream->isFinished());
        QVERIFY(!runTask(stream->next()));
        QTest::qWait(100);
        QCOMPARE(f.service.requestCount(), 0);
        QVERIFY(f.folderUntouched());
    }

    // Only what runs under the cancellation is called off: the same client
    // without it, and a client under another one, carry on.
    void otherRequestsCarryOn()
    {
        Fixture f;
        f.service.route("GET", "/v1/notebooks", FakeResponse::json(200, response(QStringLiteral("notebooks"))));
        f.service.route("GET", "/v1/voices", FakeResponse::json(200, response(QStringLiteral("voices"))));
        ServiceCancellation first;
        ServiceCancellation second;
        QCoro::Task<void> cancelled = dropResult(f.client.cancellable(first).messages(QStringLiteral("c-1")));
        QCoro::Task<QList<Notebook>> plain = f.client.notebooks();
        QCoro::Task<QList<Voice>> other = f.client.cancellable(second).voices();
        first.cancel();
        QVERIFY(cancellation(std::move(cancelled)).isCancellation());
        QCOMPARE(written(runTask(std::move(plain))), response(QStringLiteral("notebooks")));
        QCOMPARE(written(runTask(std::move(other))), response(QStringLiteral("voices")));
        QVERIFY(!second.isCancelled());
    }

    // A large answer is read on a worker thread once it has arrived; called
    // off meanwhile, the call ends as called off and what was read is
    // dropped.
    void anAnswerReadAfterTheCallWasCalledOffIsDropped()
    {
        Fixture f;
        f.service.route("GET", "/v1/notebooks/nb-1/sources",
            FakeResponse::json(200, ContractCoding::encoder().encode(manySources(100000))));
        auto session = std::make_shared<WatchedSession>();
        ServiceCancellation requests;
        // Reading 35 MB takes many times this long.
        session->made = [&requests](QNetworkReply* reply) {
            QObject::connect(reply, &QNetworkReply::finished, [&requests] {
                QTimer::singleShot(15, [&requests] { requests.cancel(); });
            });
        };
        const ServiceClient client = ServiceClient(ServiceConfiguration { f.service.url(), token }, session)
                                         .cancellable(requests);
        QVERIFY(cancellation(dropResult(client.sources(QStringLiteral("nb-1")))).isCancellation());
        QVERIFY(requests.isCancelled());
    }

    // An event stream under a cancellation ends like a stream that was
    // cancelled itself: normally, opening nothing further.
    void cancellingEndsAnEventStream()
    {
        Fixture f;
        FakeResponse feed = FakeResponse::eventStream(
            { R"(data: {"seq":1,"job_id":"job-1","at":"2024-05-04T10:00:00Z","type":"started","summary":"s"})"
              "\n" });
        feed.keepOpen = true;
        f.service.route("GET", "/v1/jobs/job-1/events", feed);
        ServiceCancellation requests;
        std::unique_ptr<JobEventStream> stream = f.client.cancellable(requests).events(QStringLiteral("job-1"));
        QCOMPARE(runTask(stream->next())->seq, 1);
        requests.cancel();
        QVERIFY(stream->isFinished());
        QVERIFY(!runTask(stream->next()));
        QTest::qWait(1300);
        QCOMPARE(f.service.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(ServiceCancellationTest)
#include "ServiceCancellationTest.moc"
