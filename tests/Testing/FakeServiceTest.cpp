#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace Zozodadi::Testing;

namespace {

QCoro::Task<QByteArray> fetch(QNetworkAccessManager* manager, QUrl url)
{
    QNetworkReply* reply = co_await manager->get(QNetworkRequest(url));
    reply->deleteLater();
    co_return QByteArray::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) + ' ' + reply->readAll();
}

// A request written by hand on a connection of its own, as Qt writes one.
class RawExchange {
public:
    RawExchange(const FakeService& service, const QByteArray& path)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, service.port());
        m_socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
    // Everything the service sent, once it has closed the connection; a
    // connection still open after a while reads as such, which matches no
    // answer the tests expect.
    QByteArray answer()
    {
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 3000))
            return "the service left the connection open, after: " + m_socket.readAll();
        return m_socket.readAll();
    }

private:
    QTcpSocket m_socket;
};

}  // namespace

// The fake service is the base of every network test: check that it answers,
// records, streams and misbehaves the way the tests expect.
class FakeServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersRoutesInTurnAndRecords()
    {
        FakeService service;
        service.route("GET", "/a", QList<FakeResponse>{FakeResponse::json(200, "one"), FakeResponse::json(201, "two")});
        QNetworkAccessManager manager;
        QCOMPARE(runTask(fetch(&manager, service.url(QStringLiteral("/a?x=1")))), QByteArray("200 one"));
        QCOMPARE(runTask(fetch(&manager, service.url(QStringLiteral("/a")))), QByteArray("201 two"));
        QCOMPARE(runTask(fetch(&manager, service.url(QStringLiteral("/a")))), QByteArray("201 two"));
        QCOMPARE(runTask(fetch(&manager, service.url(QStringLiteral("/b")))), QByteArray(R"(404 {"detail":"Not Found"})"));
        QCOMPARE(service.requestCount(), 4);
        QCOMPARE(service.requests().first().target, QByteArray("/a?x=1"));
        QCOMPARE(service.requests().first().query(), QByteArray("x=1"));
    }

    void recordsBodyAndHeaders()
    {
        FakeService service;
        QNetworkAccessManager manager;
        QNetworkRequest request(service.url(QStringLiteral("/p")));
        request.setRawHeader("X-Test", "yes");
        QNetworkReply* reply = manager.post(request, QByteArray("payload"));
        QVERIFY(service.waitForRequests(1));
        QCOMPARE(service.lastRequest().body, QByteArray("payload"));
        QCOMPARE(service.lastRequest().header("x-test"), QByteArray("yes"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        reply->deleteLater();
    }

    void streamsChunksAndCutsResponses()
    {
        FakeService service;
        service.route("GET", "/s", FakeResponse::eventStream({"data: 1\r", "\n\r\ndata: 2\n\n"}, 20));
        service.route("GET", "/cut", FakeResponse::cutHalfway(200, QByteArray(1000, 'x')));
        QNetworkAccessManager manager;
        QCOMPARE(runTask(fetch(&manager, service.url(QStringLiteral("/s")))), QByteArray("200 data: 1\r\n\r\ndata: 2\n\n"));

        QNetworkReply* cut = manager.get(QNetworkRequest(service.url(QStringLiteral("/cut"))));
        QSignalSpy finished(cut, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        // Qt 6.4 sometimes reports a body cut by a closing peer as complete;
        // a client must compare what arrived with Content-Length.
        const qint64 announced = cut->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        QVERIFY(cut->error() != QNetworkReply::NoError || cut->readAll().size() < announced);
        cut->deleteLater();
    }

    void stallsUntilDropped()
    {
        FakeService service;
        service.route("GET", "/stall", FakeResponse::stall());
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(service.url(QStringLiteral("/stall"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(!finished.wait(300));
        // Qt resends a request whose connection closed before any answer;
        // the resent one is answered.
        service.route("GET", "/stall", FakeResponse::json(200, "{}"));
        service.dropConnections();
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }

    // Qt sometimes sends a request again on its own when the service closes
    // a connection it had begun to answer, although the answer has already
    // gone to the caller. Such a repeat, at once and the same to the byte,
    // gets the same answer and leaves the script alone; a request that comes
    // later, or after a connection closed unanswered, is a new one.
    void repeatedRequestsUseUpNoAnswer_data()
    {
        QTest::addColumn<FakeResponse>("first");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("repeated");
        FakeResponse keptOpen = FakeResponse::eventStream({ "data: 1\n\n" });
        keptOpen.keepOpen = true;
        QTest::newRow("cut halfway") << FakeResponse::cutHalfway(200, QByteArray(100, 'x')) << false << true;
        QTest::newRow("whole answer, then closed") << FakeResponse::json(200, "one") << false << true;
        QTest::newRow("stream closed after its last piece")
            << FakeResponse::eventStream({ "data: 1\n\n" }) << false << true;
        QTest::newRow("stream dropped") << keptOpen << true << true;
        QTest::newRow("closed unanswered") << FakeResponse::close() << false << false;
        QTest::newRow("stalled, then dropped") << FakeResponse::stall() << true << false;
    }

    void repeatedRequestsUseUpNoAnswer()
    {
        QFETCH(FakeResponse, first);
        QFETCH(bool, drop);
        QFETCH(bool, repeated);
        FakeService service;
        service.route("GET", "/r", QList<FakeResponse> { first, FakeResponse::json(201, "two") });
        // Each answer ends with its connection; `drop` ends those that stay open.
        const auto exchange = [&](int count, bool dropAfterward) {
            RawExchange raw(service, "/r");
            if (!service.waitForRequests(count))
                return QByteArray("no request");
            if (dropAfterward)
                service.dropConnections();
            return raw.answer();
        };

        const QByteArray answer = exchange(1, drop);
        QVERIFY2(repeated ? answer.startsWith("HTTP/1.1 200") : answer.isEmpty(), answer.constData());
        const QByteArray again = exchange(2, drop && repeated);
        QCOMPARE(service.requests().at(1).repeated, repeated);
        QVERIFY2(again.startsWith(repeated ? "HTTP/1.1 200" : "HTTP/1.1 201"), again.constData());

        QTest::qWait(500);
        QVERIFY(exchange(3, false).startsWith("HTTP/1.1 201"));
        QVERIFY(!service.requests().at(2).repeated);
        QCOMPARE(service.requestCount(), 3);
    }

    void holdsAnswersUntilReleased()
    {
        FakeService service;
        service.route("GET", "/slow", QList<FakeResponse>{FakeResponse::held(FakeResponse::json(200, "first")),
                                                           FakeResponse::held(FakeResponse::json(201, "second"))});
        QNetworkAccessManager manager;
        QNetworkReply* first = manager.get(QNetworkRequest(service.url(QStringLiteral("/slow"))));
        QNetworkReply* second = manager.get(QNetworkRequest(service.url(QStringLiteral("/slow"))));
        QSignalSpy firstDone(first, &QNetworkReply::finished);
        QSignalSpy secondDone(second, &QNetworkReply::finished);
        QVERIFY(service.waitForRequests(2));
        QVERIFY(!firstDone.wait(200));
        QCOMPARE(service.heldCount(), 2);

        QCOMPARE(service.releaseHeld(), 2);
        QVERIFY(firstDone.count() == 1 || firstDone.wait());
        QVERIFY(secondDone.count() == 1 || secondDone.wait());
        QCOMPARE(first->readAll(), QByteArray("first"));
        QCOMPARE(second->readAll(), QByteArray("second"));
        QCOMPARE(service.heldCount(), 0);
        first->deleteLater();
        second->deleteLater();
    }
};

QTEST_GUILESS_MAIN(FakeServiceTest)
#include "FakeServiceTest.moc"
