#include "DazizivTelemetry/PostHogTransport.h"

#include "Testing/FakeService.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace DazizivTelemetry;
using Zozodadi::Testing::FakeResponse;
using Zozodadi::Testing::FakeService;

namespace {

const QByteArray body = QByteArrayLiteral("{\"api_key\":\"phc_x\",\"batch\":[]}");

struct Fixture {
    FakeService service;
    QList<bool> completions;
    int sessionsMade = 0;
    PostHogTransport transport { [this] {
                                    ++sessionsMade;
                                    return std::make_unique<QNetworkAccessManager>();
                                },
        [this](bool accepted) { completions.append(accepted); }, service.url() };

    bool waitForCompletions(int count)
    {
        return QTest::qWaitFor([&] { return completions.size() >= count; }, 15000);
    }
};

} // namespace

class PostHogTransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("studio.daziziv.telemetry.*=true")); }

    void postsTheBodyUnchanged()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::json(200, "{\"status\":1}"));
        QTest::ignoreMessage(QtDebugMsg, "Event accepted by ingestion endpoint");
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(1));
        QCOMPARE(f.completions, QList<bool> { true });

        const auto request = f.service.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/batch/"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("authorization"));
        QCOMPARE(f.transport.pendingCount(), 0);
    }

    void statusRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("199") << 199 << false;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void statusRule()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::empty(status));
        QTest::ignoreMessage(
            QtDebugMsg, accepted ? "Event accepted by ingestion endpoint" : "Event delivery did not complete");
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(1));
        QCOMPARE(f.completions, QList<bool> { accepted });
    }

    void closedConnectionIsNotAccepted()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::close());
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(1));
        QCOMPARE(f.completions, QList<bool> { false });
    }

    // A batch goes only where it was addressed: a redirect is not followed.
    void redirectIsNotFollowed()
    {
        Fixture f;
        FakeService elsewhere;
        elsewhere.route("POST", "/batch/", FakeResponse::empty(200));
        f.service.route(
            "POST", "/batch/", FakeResponse::redirect(307, elsewhere.url(QStringLiteral("/batch/")).toEncoded()));
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(1));
        QCOMPARE(f.completions, QList<bool> { false });
        QTest::qWait(200);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void noCookiesAreKept()
    {
        Fixture f;
        f.service.route(
            "POST", "/batch/", FakeResponse::empty(200).header("Set-Cookie", "tracker=abc; Path=/; Max-Age=3600"));
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(1));
        f.transport.send(body);
        QVERIFY(f.waitForCompletions(2));
        QCOMPARE(f.service.requestCount(), 2);
        for (const auto& request : f.service.requests())
            QVERIFY(!request.hasHeader("cookie"));
    }

    void inFlightCap()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::stall());
        for (int i = 0; i < PostHogTransport::maxInFlight; ++i)
            f.transport.send(body);
        QCOMPARE(f.transport.pendingCount(), 10);

        f.transport.send(body); // dropped: no request, no hook, no log
        QCOMPARE(f.transport.pendingCount(), 10);
        QTest::qWait(200);
        QVERIFY(f.completions.isEmpty());
        QVERIFY(f.service.requestCount() <= 10);

        // Once the stalled ones are handled, the next body goes out.
        f.service.clearRoutes();
        f.service.route("POST", "/batch/", FakeResponse::empty(200));
        f.service.dropConnections();
        QVERIFY(f.waitForCompletions(10));
        QCOMPARE(f.transport.pendingCount(), 0);
        const int before = f.service.requestCount();
        f.transport.send(body);
        QCOMPARE(f.transport.pendingCount(), 1);
        QVERIFY(f.waitForCompletions(11));
        QCOMPARE(f.completions.last(), true);
        QCOMPARE(f.service.requestCount(), before + 1);
    }

    void cancelDropsEverythingInFlight()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::stall());
        f.transport.cancel(); // before any send: nothing happens
        QCOMPARE(f.sessionsMade, 0);

        for (int i = 0; i < 3; ++i)
            f.transport.send(body);
        QCOMPARE(f.sessionsMade, 1);
        QVERIFY(f.service.waitForRequests(3));

        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtDebugMsg, "Event delivery did not complete");
        f.transport.cancel();
        QCOMPARE(f.transport.pendingCount(), 0);
        QVERIFY(!f.transport.hasSession());
        QVERIFY(f.completions.isEmpty()); // the completions follow later
        QVERIFY(f.waitForCompletions(3));
        QCOMPARE(f.completions, (QList<bool> { false, false, false }));

        f.service.clearRoutes();
        f.service.route("POST", "/batch/", FakeResponse::empty(200));
        f.transport.send(body);
        QCOMPARE(f.sessionsMade, 2);
        QVERIFY(f.waitForCompletions(4));
        QCOMPARE(f.completions.last(), true);
    }

    void sessionIsReusedUntilCancel()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::empty(200));
        for (int i = 0; i < 3; ++i)
            f.transport.send(body);
        QVERIFY(f.waitForCompletions(3));
        QCOMPARE(f.sessionsMade, 1);
    }

    void stalledRequestTimesOut()
    {
        Fixture f;
        f.service.route("POST", "/batch/", FakeResponse::stall());
        f.transport.send(body);
        QVERIFY(QTest::qWaitFor([&] { return !f.completions.isEmpty(); }, 20000));
        QCOMPARE(f.completions, QList<bool> { false });
    }

    void completionAfterTheTransportIsGoneOnlyLogs()
    {
        FakeService service;
        service.route("POST", "/batch/", FakeResponse::empty(200));
        int hookCalls = 0;
        auto transport = std::make_unique<PostHogTransport>(
            PostHogTransport::MakeConfiguration {}, [&](bool) { ++hookCalls; }, service.url());
        transport->send(body);
        QVERIFY(service.waitForRequests(1));
        transport.reset();
        QTest::qWait(200);
        QCOMPARE(hookCalls, 0);
    }
};

QTEST_GUILESS_MAIN(PostHogTransportTest)
#include "PostHogTransportTest.moc"
