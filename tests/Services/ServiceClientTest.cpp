/*
 * Checks ServiceClient end to end against a FakeService that listens on the local machine. Each
 * test points a client at the fake's address, sometimes through a session that records or shortens
 * requests, and runs a client coroutine to its end with runTask or fails. It then compares what
 * the fake recorded, and what the call returned or threw, with a table row. The rows cover every
 * JSON endpoint's method, target, headers, body, time limit and redirect policy, the mapping of
 * statuses and transport failures to Portuguese ServiceError texts, and refusals of bad header
 * values and ids before anything is sent. The init slot turns any Qt warning into a failure for
 * every test.
 */
#include "Services/ServiceClient.h"

#include "Services/ServiceTestSupport.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace ServiceTestSupport;

// These declarations let FakeResponse and ServiceError serve as QTest column types, so rows can
// carry them and QFETCH can read them back.
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)
Q_DECLARE_METATYPE(ServiceError)

namespace {

// Every client here uses this token, so tests expect an Authorization header of "Bearer " followed
// by its UTF-8 bytes.
const QString token = QStringLiteral("s3cret-token");

// Records come from functions, not braced temporaries: g++ 12 can destroy a
// braced class temporary inside a co_await expression twice.
NotebookUpdate processingOff()
{
    // Only this field is set, and the updateNotebook row expects a PATCH body of
    // {"external_processing":false} and nothing more, so fields left unset must stay out of the
    // body.
    NotebookUpdate update;
    update.externalProcessing = false;
    return update;
}

// The updateVoice row expects the body {"name":"Bia"}, built from this one field.
VoiceUpdate renamed()
{
    // Every other field keeps its default, and none of them may appear in the request body.
    VoiceUpdate update;
    update.name = QStringLiteral("Bia");
    return update;
}

// The fields map in order to format, variant, voice_ids, focus, audience and minutes in the
// createMission row's expected body; the trailing std::nullopt has no key there, so an empty
// optional is left out.
MissionCreate roundTable()
{
    return MissionCreate{QStringLiteral("podcast"), PodcastVariant::mesaRedonda,
                         {QStringLiteral("v-1"), QStringLiteral("v-2"), QStringLiteral("v-3")},
                         QStringLiteral("custos"), QStringLiteral("gestores"), 12, std::nullopt};
}

// The five strings become name, about, delivery, provider and voice_id, in that order, in the
// createVoice row's expected body.
VoiceCreate ana()
{
    return VoiceCreate{QStringLiteral("Ana"), QStringLiteral("Jornalista"), QStringLiteral("calma"),
                       QStringLiteral("elevenlabs"), QStringLiteral("el-123")};
}

// A session whose requests give up after 300 ms without data, so a test need
// not wait for the real time limits.
class HurriedSession : public QNetworkAccessManager {
protected:
    // The request arrives const, so it is copied before its limit is changed. Qt's transfer
    // timeout ends a reply after that many milliseconds without data, which replaces whatever
    // limit the client set.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkRequest hurried = request;
        // At 300 ms a stalled exchange ends well inside the test's patience, while the client's
        // own limits are 20 to 180 seconds.
        hurried.setTransferTimeout(300);
        return QNetworkAccessManager::createRequest(operation, hurried, data);
    }
};

// A server that answers whatever comes, a TLS greeting included, with a line
// of plain text and closes.
class PlainTextServer : public QTcpServer {
public:
    // The server listens on a port the system picks, and serverPort() reports it. A client
    // speaking TLS gets a plain HTTP line where it expects a handshake, so its secure connection
    // fails.
    PlainTextServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop takes
            // every pending one.
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket itself is the lambda's context, so the connection goes away with the
                // socket. The reply is written on the first bytes read, whatever they hold.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

}  // namespace

// Each test builds its own FakeService and client, so no state carries from one row or test to the
// next.
class ServiceClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt warns when a reply is read after an abort or aborted after it
    // failed: none of that may happen here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    // Every JSON endpoint: what reaches the service, with which time limit,
    // and what the answer reads as. The base address carries a path of its
    // own, which every request keeps.
    void endpoints_data()
    {
        // A ClientCall wraps one client method. runTask on it yields a QByteArray that is compared
        // with the raw answer; CALL_VOID rows expect an empty one.
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("requestBody");
        QTest::addColumn<QString>("answer");  // name in responses.json; empty: 204 without body
        // The expected transfer limit in seconds. Most calls use 20, the three calls that wait for
        // a model's answer use 180, and accountVoices uses 60.
        QTest::addColumn<int>("timeoutSeconds");
        // Only health is sent without a token. Such a request also sets no redirect policy of its
        // own.
        QTest::addColumn<bool>("authorized");

        // An empty body marks a row that sends none. endpoints then also requires that no
        // Content-Type header is sent.
        const QByteArray none;
        // QTest::newRow returns a reference, so the lambda hands back a pointer that each row
        // dereferences to chain its values.
        auto row = [](const char* name) { return &QTest::newRow(name); };

        *row("health") << CALL(health()) << QByteArray("GET") << QByteArray("/api/health") << none
                       << QStringLiteral("serviceInfo") << 20 << false;
        *row("access") << CALL(access()) << QByteArray("GET") << QByteArray("/api/v1/access") << none
                       << QStringLiteral("serviceInfo") << 20 << true;
        *row("notebooks") << CALL(notebooks()) << QByteArray("GET") << QByteArray("/api/v1/notebooks") << none
                          << QStringLiteral("notebooks") << 20 << true;
        *row("createNotebook") << CALL(createNotebook(QStringLiteral("Novo caderno"))) << QByteArray("POST")
                               << QByteArray("/api/v1/notebooks") << QByteArray(R"({"title":"Novo caderno"})")
                               << QStringLiteral("notebook") << 20 << true;
        *row("deleteNotebook") << CALL_VOID(deleteNotebook(QStringLiteral("nb-1"))) << QByteArray("DELETE")
                               << QByteArray("/api/v1/notebooks/nb-1") << none << QString() << 20 << true;
        *row("updateNotebook") << CALL(updateNotebook(QStringLiteral("nb-1"), processingOff()))
                               << QByteArray("PATCH") << QByteArray("/api/v1/notebooks/nb-1")
                               << QByteArray(R"({"external_processing":false})") << QStringLiteral("notebook") << 20
                               << true;
        *row("sources") << CALL(sources(QStringLiteral("nb-1"))) << QByteArray("GET")
                        << QByteArray("/api/v1/notebooks/nb-1/sources") << none << QStringLiteral("sources") << 20
                        << true;
        *row("addURLSource") << CALL(addURLSource(QStringLiteral("nb-1"), QStringLiteral("https://example.org/a?b=1")))
                             << QByteArray("POST") << QByteArray("/api/v1/notebooks/nb-1/sources/url")
                             << QByteArray("{\"url\":\"https://example.org/a?b=1\"}") << QStringLiteral("source") << 20
                             << true;
        *row("deleteSource") << CALL_VOID(deleteSource(QStringLiteral("src-1"))) << QByteArray("DELETE")
                             << QByteArray("/api/v1/sources/src-1") << none << QString() << 20 << true;
        *row("passages with defaults") << CALL(passages(QStringLiteral("src-1"))) << QByteArray("GET")
                                       << QByteArray("/api/v1/sources/src-1/passages?limit=500&offset=0") << none
                                       << QStringLiteral("passages") << 20 << true;
        *row("passages with a page") << CALL(passages(QStringLiteral("src-1"), 50, 100)) << QByteArray("GET")
                                     << QByteArray("/api/v1/sources/src-1/passages?limit=50&offset=100") << none
                                     << QStringLiteral("passages") << 20 << true;
        *row("passage") << CALL(passage(QStringLiteral("p-1"))) << QByteArray("GET") << QByteArray("/api/v1/passages/p-1")
                        << none << QStringLiteral("passageView") << 20 << true;
        *row("conversations without search") << CALL(conversations(QStringLiteral("nb-1"))) << QByteArray("GET")
                                             << QByteArray("/api/v1/notebooks/nb-1/conversations?q=") << none
                                             << QStringLiteral("conversations") << 20 << true;
        // "&", "=", "+" and "#" would split the query or turn into spaces:
        // they travel encoded, as does everything outside the query set.
        *row("conversations with search")
            << CALL(conversations(QStringLiteral("nb-1"), QStringLiteral("rock & roll c++ #1 açaí=x/y?")))
            << QByteArray("GET")
            << QByteArray("/api/v1/notebooks/nb-1/conversations?q=rock%20%26%20roll%20c%2B%2B%20%231%20a%C3%A7a%C3%AD%3Dx/y?")
            << none << QStringLiteral("conversations") << 20 << true;
        *row("startConversation") << CALL(startConversation(QStringLiteral("nb-1"), QStringLiteral("O que diz?")))
                                  << QByteArray("POST") << QByteArray("/api/v1/notebooks/nb-1/conversations")
                                  << QByteArray(R"({"text":"O que diz?"})") << QStringLiteral("exchange") << 180 << true;
        *row("sendMessage") << CALL(sendMessage(QStringLiteral("c-1"), QStringLiteral("E agora?"))) << QByteArray("POST")
                            << QByteArray("/api/v1/conversations/c-1/messages") << QByteArray(R"({"text":"E agora?"})")
                            << QStringLiteral("exchange") << 180 << true;
        *row("retry") << CALL(retry(QStringLiteral("m-2"))) << QByteArray("POST")
                      << QByteArray("/api/v1/messages/m-2/retry") << none << QStringLiteral("exchange") << 180 << true;
        *row("messages") << CALL(messages(QStringLiteral("c-1"))) << QByteArray("GET")
                         << QByteArray("/api/v1/conversations/c-1/messages") << none << QStringLiteral("messages") << 20
                         << true;
        *row("deleteConversation") << CALL_VOID(deleteConversation(QStringLiteral("c-1"))) << QByteArray("DELETE")
                                   << QByteArray("/api/v1/conversations/c-1") << none << QString() << 20 << true;
        *row("sendToSources") << CALL(sendToSources(QStringLiteral("c-1"))) << QByteArray("POST")
                              << QByteArray("/api/v1/conversations/c-1/send-to-sources") << none
                              << QStringLiteral("source") << 20 << true;
        *row("voices") << CALL(voices()) << QByteArray("GET") << QByteArray("/api/v1/voices") << none
                       << QStringLiteral("voices") << 20 << true;
        *row("createVoice")
            << CALL(createVoice(ana()))
            << QByteArray("POST") << QByteArray("/api/v1/voices")
            << QByteArray(R"({"name":"Ana","about":"Jornalista","delivery":"calma","provider":"elevenlabs","voice_id":"el-123"})")
            << QStringLiteral("voice") << 20 << true;
        *row("updateVoice") << CALL(updateVoice(QStringLiteral("v-1"), renamed()))
                            << QByteArray("PATCH") << QByteArray("/api/v1/voices/v-1") << QByteArray(R"({"name":"Bia"})")
                            << QStringLiteral("voice") << 20 << true;
        *row("deleteVoice") << CALL_VOID(deleteVoice(QStringLiteral("v-1"))) << QByteArray("DELETE")
                            << QByteArray("/api/v1/voices/v-1") << none << QString() << 20 << true;
        *row("createMission")
            << CALL(createMission(QStringLiteral("nb-1"), roundTable()))
            << QByteArray("POST") << QByteArray("/api/v1/notebooks/nb-1/missions")
            << QByteArray(R"({"format":"podcast","variant":"mesa_redonda","voice_ids":["v-1","v-2","v-3"],)"
                          R"("focus":"custos","audience":"gestores","minutes":12})")
            << QStringLiteral("job") << 20 << true;
        *row("productions") << CALL(productions(QStringLiteral("nb-1"))) << QByteArray("GET")
                            << QByteArray("/api/v1/notebooks/nb-1/productions") << none << QStringLiteral("productions")
                            << 20 << true;
        *row("production") << CALL(production(QStringLiteral("pr-1"))) << QByteArray("GET")
                           << QByteArray("/api/v1/productions/pr-1") << none << QStringLiteral("productionDetail") << 20
                           << true;
        *row("deleteProduction") << CALL_VOID(deleteProduction(QStringLiteral("pr-1"))) << QByteArray("DELETE")
                                 << QByteArray("/api/v1/productions/pr-1") << none << QString() << 20 << true;
        *row("providers") << CALL(providers()) << QByteArray("GET") << QByteArray("/api/v1/settings/providers") << none
                          << QStringLiteral("providers") << 20 << true;
        *row("setElevenLabsKey") << CALL(setElevenLabsKey(QStringLiteral("sk-abc"))) << QByteArray("PUT")
                                 << QByteArray("/api/v1/settings/providers/elevenlabs")
                                 << QByteArray(R"({"api_key":"sk-abc"})") << QStringLiteral("providerStatus") << 20
                                 << true;
        *row("clearElevenLabsKey") << CALL(clearElevenLabsKey()) << QByteArray("DELETE")
                                   << QByteArray("/api/v1/settings/providers/elevenlabs") << none
                                   << QStringLiteral("clearedStatus") << 20 << true;
        *row("accountVoices") << CALL(accountVoices()) << QByteArray("GET") << QByteArray("/api/v1/elevenlabs/voices")
                              << none << QStringLiteral("accountVoices") << 60 << true;
        *row("models") << CALL(models()) << QByteArray("GET") << QByteArray("/api/v1/models") << none
                       << QStringLiteral("models") << 20 << true;
        *row("createJob") << CALL(createJob(QStringLiteral("nb-1"), JobKind::probe, QStringLiteral("KEY-1")))
                          << QByteArray("POST") << QByteArray("/api/v1/notebooks/nb-1/jobs")
                          << QByteArray(R"({"kind":"probe"})") << QStringLiteral("probeJob") << 20 << true;
        *row("job") << CALL(job(QStringLiteral("job-1"))) << QByteArray("GET") << QByteArray("/api/v1/jobs/job-1")
                    << none << QStringLiteral("job") << 20 << true;
    }

    // Runs one row: a single request must reach the fake with exactly the row's method, target,
    // headers and body, and the answer must come back unchanged.
    void endpoints()
    {
        QFETCH(ClientCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, requestBody);
        QFETCH(QString, answer);
        QFETCH(int, timeoutSeconds);
        QFETCH(bool, authorized);

        // A new fake per row, so its request count starts at zero.
        FakeService service;
        // The fallback answers every path, so a wrong target still gets an answer and fails only
        // at the comparison below, not by hanging. An empty answer name stands for 204 with no
        // body.
        service.setFallback([&](const RecordedRequest&) {
            return answer.isEmpty() ? FakeResponse::empty(204) : FakeResponse::json(200, response(answer));
        });
        // The recording session keeps the QNetworkRequest that Qt was given, so the test can read
        // its time limit and attributes.
        auto session = std::make_shared<RecordingSession>();
        // The base address carries the path "/api", so each target must begin with "/api/". For
        // example, notebooks becomes "/api/v1/notebooks".
        const ServiceClient client(ServiceConfiguration{service.url(QStringLiteral("/api")), token}, session);

        // runTask drives the coroutine to its end and rethrows anything it throws, so an error
        // answer fails the row here.
        const QByteArray result = runTask(call(client));

        // Exactly one request: no call is sent twice or split.
        QCOMPARE(service.requestCount(), 1);
        const RecordedRequest request = service.lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        if (authorized)
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        else
            QVERIFY(!request.hasHeader("Authorization"));
        // Both sides go through canonical before they are compared, and the raw body must also
        // hold no line break, so it is sent as a single line.
        if (requestBody.isEmpty()) {
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.hasHeader("Content-Type"));
        } else {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(canonical(request.body), canonical(requestBody));
            QVERIFY(!request.body.contains('\n'));
        }
        // Only the createJob row passes the key "KEY-1". Every other row expects an empty
        // Idempotency-Key value.
        QCOMPARE(request.header("Idempotency-Key"), QByteArray(QTest::currentDataTag() == QByteArray("createJob") ? "KEY-1" : ""));

        QCOMPARE(session->requests.size(), 1);
        // The limit is stored in milliseconds, so a row's 180 seconds must read as 180000.
        QCOMPARE(session->requests.first().transferTimeout(), timeoutSeconds * 1000);
        // Authorized requests set SameOriginRedirectPolicy explicitly. The health request leaves
        // the attribute unset, an invalid QVariant, so Qt's default policy applies to it.
        const QVariant redirects = session->requests.first().attribute(QNetworkRequest::RedirectPolicyAttribute);
        if (authorized)
            QCOMPARE(redirects.toInt(), int(QNetworkRequest::SameOriginRedirectPolicy));
        else
            QVERIFY(!redirects.isValid());

        // A 204 row must yield an empty QByteArray. Any other row must yield the fixture's bytes
        // as they stand.
        QCOMPARE(result, answer.isEmpty() ? QByteArray() : response(answer));
    }

    // These rows show how makeRequest joins a base address and a relative path: a base path is
    // kept, a trailing slash is not doubled, and a query in the path remains a query rather than
    // being escaped.
    void requestAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("base without path") << QStringLiteral("http://h:8000") << QStringLiteral("v1/access")
                                           << QStringLiteral("http://h:8000/v1/access");
        QTest::newRow("base with a path") << QStringLiteral("https://h/api") << QStringLiteral("health")
                                          << QStringLiteral("https://h/api/health");
        // The base ends in '/', and the result has a single slash between "zozodadi-api" and "v1".
        QTest::newRow("base ending in a slash") << QStringLiteral("https://h/zozodadi-api/")
                                                << QStringLiteral("v1/notebooks")
                                                << QStringLiteral("https://h/zozodadi-api/v1/notebooks");
        QTest::newRow("query stays a query") << QStringLiteral("https://h/api")
                                             << QStringLiteral("v1/sources/s/passages?limit=1&offset=0")
                                             << QStringLiteral("https://h/api/v1/sources/s/passages?limit=1&offset=0");
    }

    // makeRequest builds the request without sending it, so this test needs no fake service.
    void requestAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const ServiceClient client(ServiceConfiguration{QUrl(base), token});
        const QNetworkRequest request = client.makeRequest(path);
        QCOMPARE(request.url().toString(QUrl::FullyEncoded), expected);
        // With no limit given, a built request carries 60 seconds, held as 60000 milliseconds.
        QCOMPARE(request.transferTimeout(), 60 * 1000);
        QCOMPARE(request.rawHeader("Authorization"), "Bearer " + token.toUtf8());
        // Passing false as the second argument leaves the Authorization header off.
        QVERIFY(!client.makeRequest(path, false).hasRawHeader("Authorization"));
    }

    // Each base address is one the client must refuse. Rows include an empty address, a URL with
    // no host, and schemes other than HTTP(S).
    void unformableAddressIsRefused_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << QString();
        QTest::newRow("no host") << QStringLiteral("http:///api");
        QTest::newRow("file scheme") << QStringLiteral("file:///etc");
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://h/api");
    }

    void unformableAddressIsRefused()
    {
        QFETCH(QString, base);
        const ServiceClient client(ServiceConfiguration{QUrl(base), token});
        // No fake is running. The call must end as invalidResponse, which fails tells apart from
        // the Unreachable kind a failed connection would bring.
        QCOMPARE(fails(client.access()), ServiceError::invalidResponse());
    }

    // A status outside 2xx becomes the service error of its status, with the
    // detail from a JSON error object or else the status's meaning in
    // Portuguese, whatever reason phrase the server sent. A 5xx is told as
    // the service failing, any other status as a refusal.
    void statusHandling_data()
    {
        // Each row sends one status to access() and gives either success or the exact description
        // the error must carry.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("description");

        const QByteArray json = "application/json";
        const QByteArray html = "text/html";
        // This is a valid access() answer, so the 2xx rows decode it, while the other rows must
        // fail whatever body they carry.
        const QByteArray info = response(QStringLiteral("serviceInfo"));
        // 199 is just below the 2xx range, so even a valid body is a refusal, described with a
        // phrase for 1xx.
        QTest::newRow("199") << 199 << info << json << false
                             << QStringLiteral("O serviço recusou o pedido (199): resposta provisória");
        QTest::newRow("200") << 200 << info << json << true << QString();
        QTest::newRow("299") << 299 << info << json << true << QString();
        // 204 is a success, but access() needs a record, so the empty body fails as an unreadable
        // answer, not as a status error.
        QTest::newRow("204 without body for a record")
            << 204 << QByteArray() << QByteArray() << false
            << QStringLiteral("O serviço respondeu num formato que este app não entende. Confira se as versões combinam.");
        QTest::newRow("300") << 300 << QByteArray() << QByteArray() << false
                             << QStringLiteral("O serviço recusou o pedido (300): várias opções de endereço");
        // For 401 the body's detail is ignored, and the text always points the user to the token.
        QTest::newRow("401 whatever its body") << 401 << QByteArray(R"({"detail":"token expirado"})") << json << false
                                               << QStringLiteral("O serviço recusou o token. Confira o token nos Ajustes.");
        // A text detail in a JSON error object replaces the standard wording in full, with no
        // status prefix.
        QTest::newRow("404 with detail") << 404 << QByteArray(R"({"detail":"Caderno não existe"})") << json << false
                                         << QStringLiteral("Caderno não existe");
        QTest::newRow("404 with HTML") << 404 << QByteArray("<html>nope</html>") << html << false
                                       << QStringLiteral("O serviço não encontrou o que foi pedido.");
        QTest::newRow("418, a 4xx without a text of its own")
            << 418 << QByteArray("<html>teapot</html>") << html << false
            << QStringLiteral("O serviço recusou o pedido (418): pedido não aceito");
        // A detail that is not a string, or a JSON object with no detail key, falls back to the
        // status's own phrase.
        QTest::newRow("422 detail not a text") << 422 << QByteArray(R"({"detail":[{"loc":["body"]}]})") << json << false
                                               << QStringLiteral("O serviço recusou o pedido (422): dados inválidos no pedido");
        QTest::newRow("422 object without detail") << 422 << QByteArray(R"({"error":"x"})") << json << false
                                                   << QStringLiteral("O serviço recusou o pedido (422): dados inválidos no pedido");
        QTest::newRow("429 HTML") << 429 << QByteArray("<h1>Too Many Requests</h1>") << html << false
                                  << QStringLiteral("O serviço recusou o pedido (429): pedidos demais; tente de novo "
                                                    "daqui a pouco");
        QTest::newRow("500 plain text") << 500 << QByteArray("Traceback ...") << QByteArray("text/plain") << false
                                        << QStringLiteral("O serviço falhou ao atender o pedido (500): erro interno do "
                                                          "serviço");
        // A JSON array is not an error object, so 500 keeps its standard phrase.
        QTest::newRow("500 JSON array") << 500 << QByteArray("[1]") << json << false
                                        << QStringLiteral("O serviço falhou ao atender o pedido (500): erro interno do "
                                                          "serviço");
        QTest::newRow("500 with detail") << 500 << QByteArray(R"({"detail":"banco fora do ar"})") << json << false
                                         << QStringLiteral("O serviço falhou ao atender o pedido (500): banco fora do ar");
        QTest::newRow("502 from a proxy") << 502 << QByteArray("<html><h1>502 Bad Gateway</h1></html>") << html << false
                                          << QStringLiteral("O serviço falhou ao atender o pedido (502): um servidor "
                                                            "intermediário recebeu uma resposta inválida");
        QTest::newRow("503") << 503 << QByteArray() << QByteArray() << false
                             << QStringLiteral("O serviço falhou ao atender o pedido (503): serviço indisponível no "
                                               "momento");
        // A status in 5xx with no phrase of its own still counts as the service failing, with a
        // general phrase.
        QTest::newRow("599, a 5xx without a text of its own")
            << 599 << QByteArray() << QByteArray() << false
            << QStringLiteral("O serviço falhou ao atender o pedido (599): erro do serviço");
        // 600 is past every known range, so it is a refusal with an unknown-status phrase.
        QTest::newRow("600") << 600 << QByteArray() << QByteArray() << false
                             << QStringLiteral("O serviço recusou o pedido (600): status desconhecido");
    }

    void statusHandling()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, succeeds);
        QFETCH(QString, description);

        FakeService service;
        // The response starts empty with the row's status; the body is then set, and a
        // Content-Type is added only when the row names one, so rows without it send no such
        // header.
        FakeResponse answer = FakeResponse::empty(status);
        answer.body = body;
        if (!contentType.isEmpty())
            answer.header("Content-Type", contentType);
        // Only this route is served. Any other path gets the fake's default handling, not this
        // status.
        service.route("GET", "/v1/access", answer);
        const ServiceClient client(ServiceConfiguration{service.url(), token});

        // On success the decoded record, passed through written, must equal the raw answer, and
        // the row ends there.
        if (succeeds) {
            QCOMPARE(written(runTask(client.access())), response(QStringLiteral("serviceInfo")));
            return;
        }
        // fails runs the call and hands back the ServiceError it threw.
        const ServiceError error = fails(client.access());
        QCOMPARE(error.description(), description);
        // what() carries the same text as description(), encoded in UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), description);
        // An error status produces no further request.
        QCOMPARE(service.requestCount(), 1);
    }

    // Equality between errors covers status and detail, not only kind: two rejections that differ
    // only in status, or two unreachable errors that differ only in detail, compare unequal.
    void errorCases()
    {
        QCOMPARE(ServiceError::notFound(QStringLiteral("x")).kind(), ServiceError::Kind::NotFound);
        const ServiceError rejected = ServiceError::rejected(422, QStringLiteral("d"));
        QCOMPARE(rejected.kind(), ServiceError::Kind::Rejected);
        QCOMPARE(rejected.status(), 422);
        QCOMPARE(rejected.detail(), QStringLiteral("d"));
        QVERIFY(rejected != ServiceError::rejected(500, QStringLiteral("d")));
        QVERIFY(ServiceError::unreachable(QStringLiteral("a")) != ServiceError::unreachable(QStringLiteral("b")));
    }

    // Operations without a result accept any successful answer, whatever
    // its body holds.
    void emptyResultIgnoresBody_data()
    {
        // Each row gives a status and body for the calls that return no result. All statuses are
        // 2xx, and bodies range from empty to JSON to plain text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("204 without body") << 204 << QByteArray();
        QTest::newRow("200 with JSON") << 200 << QByteArray(R"({"deleted":true})");
        QTest::newRow("200 with text") << 200 << QByteArray("apagado");
        QTest::newRow("299 with nothing") << 299 << QByteArray();
    }

    void emptyResultIgnoresBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeService service;
        // The same answer is given for every request.
        FakeResponse answer = FakeResponse::text(status, body);
        service.setFallback([&](const RecordedRequest&) { return answer; });
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        // Both deletions must finish without throwing, whatever the body held.
        runTask(client.deleteSource(QStringLiteral("s")));
        runTask(client.deleteVoice(QStringLiteral("v")));
        // Two calls, two requests: no call repeats.
        QCOMPARE(service.requestCount(), 2);
    }

    // Each body arrives with status 200 and JSON content type, yet cannot be decoded for its call,
    // so it must fail as invalidResponse rather than return part of a result.
    void unreadableAnswerIsInvalidResponse_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << CALL(notebooks()) << QByteArray("<html></html>");
        // clearElevenLabsKey returns a record, so an empty body cannot stand in for it.
        QTest::newRow("empty body for a record") << CALL(clearElevenLabsKey()) << QByteArray();
        // The second notebook lacks "updated_at", and one bad element fails the whole list.
        QTest::newRow("one element lacks a key")
            << CALL(notebooks())
            << QByteArray(R"([{"id":"a","title":"t","external_processing":true,"created_at":"2024-05-01T12:34:56Z",)"
                          R"("updated_at":"2024-05-01T12:34:56Z"},{"id":"b","title":"t","external_processing":true,)"
                          R"("created_at":"2024-05-01T12:34:56Z"}])");
        // The timestamp has no time zone or Z, and such a date is refused.
        QTest::newRow("date without zone")
            << CALL(voices())
            << QByteArray(R"([{"id":"v","name":"n","about":"a","delivery":"d","provider":"p","voice_id":"x",)"
                          R"("created_at":"2024-05-01T12:34:56"}])");
        // models expects a list, so a single object is refused even though it is valid JSON.
        QTest::newRow("object for a list") << CALL(models()) << QByteArray(R"({"role":"x"})");
    }

    void unreadableAnswerIsInvalidResponse()
    {
        QFETCH(ClientCall, call);
        QFETCH(QByteArray, body);
        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return FakeResponse::json(200, body); });
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        QCOMPARE(fails(call(client)), ServiceError::invalidResponse());
    }

    // Whatever stops the exchange, the call ends as ServiceError::Kind::Unreachable with a fixed
    // Portuguese opening.
    void transportFailureIsUnreachable()
    {
        // The fake lives only inside the braces. Its address is kept after it is destroyed, so
        // nothing listens there any longer.
        QUrl closed;
        {
            FakeService gone;
            closed = gone.url();
        }
        const ServiceError refused = fails(ServiceClient(ServiceConfiguration{closed, token}).notebooks());
        QCOMPARE(refused.kind(), ServiceError::Kind::Unreachable);
        QVERIFY(refused.description().startsWith(QStringLiteral("Não foi possível falar com o serviço. ")));
        // The description adds a detail after the fixed opening, so the detail must not be empty.
        QVERIFY(!refused.detail().isEmpty());

        // A body cut short counts as a lost connection, even where Qt reports
        // it as complete. The client asks once; Qt's HTTP layer itself sends
        // the request once more when the connection ends before it has read
        // the answer's headers, which depends on how the bytes arrive.
        FakeService service;
        // cutHalfway sends a 200 response whose body stops partway through.
        service.route("GET", "/v1/notebooks", FakeResponse::cutHalfway(200, response(QStringLiteral("notebooks"))));
        const ServiceError cut = fails(ServiceClient(ServiceConfiguration{service.url(), token}).notebooks());
        QCOMPARE(cut.kind(), ServiceError::Kind::Unreachable);
        QVERIFY2(service.requestCount() == 1 || service.requestCount() == 2,
            qPrintable(QString::number(service.requestCount())));
    }

    // The time limit ends a stalled exchange as a transport failure, never
    // repeated; the session shortens the limit so the test need not wait.
    void timeLimitEndsAStalledExchange()
    {
        // The route never answers, so only the session's 300 ms limit can end the exchange.
        FakeService service;
        service.route("POST", "/v1/messages/m-1/retry", FakeResponse::stall());
        const ServiceClient client(ServiceConfiguration{service.url(), token}, std::make_shared<HurriedSession>());
        const ServiceError error = fails(client.retry(QStringLiteral("m-1")));
        QCOMPARE(error.kind(), ServiceError::Kind::Unreachable);
        QVERIFY(error.description().startsWith(QStringLiteral("Não foi possível falar com o serviço. ")));
        // One request: the client does not try again after the time limit.
        QCOMPARE(service.requestCount(), 1);
    }

    // What the user reads when an exchange does not complete: the failures
    // users meet, each in Portuguese, never Qt's English text.
    void transportFailuresInPortuguese_data()
    {
        QTest::addColumn<QString>("base");  // empty: the fake service
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("reason");

        // The same trick as in transportFailureIsUnreachable: this address outlives the fake that
        // listened on it.
        QString closedPort;
        {
            FakeService gone;
            closedPort = gone.url().toString();
        }
        QTest::newRow("refused") << closedPort << FakeResponse::empty(200)
                                 << QStringLiteral("O serviço recusou a conexão.");
        // The .invalid top-level domain is reserved and never resolves, so the host lookup fails.
        QTest::newRow("host not found") << QStringLiteral("http://nao-existe.invalid") << FakeResponse::empty(200)
                                        << QStringLiteral("O endereço do serviço não foi encontrado.");
        // The stalled answer is ended by HurriedSession, which the test picks for this row alone.
        QTest::newRow("time limit") << QString() << FakeResponse::stall()
                                    << QStringLiteral("O serviço demorou demais para responder.");
        QTest::newRow("closed without an answer") << QString() << FakeResponse::close()
                                                  << QStringLiteral("O serviço encerrou a conexão sem responder.");
        // 4000 bytes of '[' are promised and only part of them sent. The text is not valid JSON
        // either, but the cut must be what is reported.
        QTest::newRow("cut halfway") << QString() << FakeResponse::cutHalfway(200, QByteArray(4000, '['))
                                     << QStringLiteral("A conexão caiu antes do fim da resposta.");
        // The empty base is replaced in the test by an https address pointing at PlainTextServer.
        QTest::newRow("TLS failure") << QString() << FakeResponse::empty(200)
                                     << QStringLiteral("Não foi possível abrir uma conexão segura com o serviço.");
        // Qt follows a redirect within the service's origin, up to 50 times.
        QTest::newRow("redirect loop") << QString() << FakeResponse::redirect(302, "/outra-vez")
                                       << QStringLiteral("O serviço redirecionou o pedido vezes demais.");
    }

    void transportFailuresInPortuguese()
    {
        QFETCH(QString, base);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, reason);
        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return answer; });
        // The plain-text server runs for every row but is reached only by the TLS row.
        PlainTextServer plain;
        // An empty base means the fake service's own address.
        QUrl address = base.isEmpty() ? service.url() : QUrl(base);
        if (QTest::currentDataTag() == QByteArray("TLS failure"))
            address = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(plain.serverPort()));
        // Only the stalled exchange is hurried: a host lookup on a busy
        // machine may well take longer than a hurried time limit.
        const bool hurried = QTest::currentDataTag() == QByteArray("time limit");
        // Every other row uses a plain QNetworkAccessManager with the client's normal limits.
        const std::shared_ptr<QNetworkAccessManager> session = hurried
            ? std::make_shared<HurriedSession>()
            : std::make_shared<QNetworkAccessManager>();
        const ServiceClient client(ServiceConfiguration{address, token}, session);

        const ServiceError error = fails(client.notebooks());
        // An unreachable error compares equal only when its detail matches the row's reason.
        QCOMPARE(error, ServiceError::unreachable(reason));
        // The description joins the fixed opening and the reason with nothing in between.
        QCOMPARE(error.description(), QStringLiteral("Não foi possível falar com o serviço. ") + reason);

        // The downloads and the diagram hand the same text on as it stands.
        QTemporaryDir folder;
        // downloadAudio reports failure through TransferError, not ServiceError, and must throw
        // for every row.
        try {
            runTask(client.downloadAudio(QStringLiteral("pr-1"), folder.filePath(QStringLiteral("a.m4a"))));
            QFAIL("the download did not fail");
        } catch (const TransferError& failure) {
            // The download error's description is the bare reason, without the ServiceError
            // opening.
            QCOMPARE(failure.kind(), TransferError::Kind::Network);
            QCOMPARE(failure.description(), reason);
        }
        // A failed download leaves no file behind, not even a partial one.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    // A header value with a control character would end its line and let
    // the rest pass as a header of its own: the request is refused unsent.
    void headerValuesWithControlCharactersAreRefused_data()
    {
        // The refusal column gives the error each row must produce.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("idempotencyKey");
        QTest::addColumn<ServiceError>("refusal");
        // The user's code is said to hold invalid characters, which it does;
        // a key of the client's own is a fault of the client.
        const ServiceError badCode = ServiceError::invalidToken();
        QTest::newRow("line break in the token") << QStringLiteral("abc\r\nX-Evil: 1") << QStringLiteral("KEY-1")
                                                 << badCode;
        QTest::newRow("line feed at the token's end") << QStringLiteral("abc\n") << QStringLiteral("KEY-1") << badCode;
        QTest::newRow("tab in the token") << QStringLiteral("abc\tdef") << QStringLiteral("KEY-1") << badCode;
        QTest::newRow("NUL in the token") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def")
                                          << QStringLiteral("KEY-1") << badCode;
        QTest::newRow("DEL in the token") << QStringLiteral("abc\x7f") << QStringLiteral("KEY-1") << badCode;
        // This row uses a valid token, so only the key is at fault, and the expected error is
        // invalidResponse rather than invalidToken.
        QTest::newRow("line break in the idempotency key")
            << token << QStringLiteral("KEY-1\r\nX-Evil: 1") << ServiceError::invalidResponse();
    }

    void headerValuesWithControlCharactersAreRefused()
    {
        QFETCH(QString, token);
        QFETCH(QString, idempotencyKey);
        QFETCH(ServiceError, refusal);
        FakeService service;
        // Any request that got through would succeed against this fallback, so a refusal can only
        // come from the client.
        service.setFallback([](const RecordedRequest&) { return FakeResponse::json(200, response(QStringLiteral("probeJob"))); });
        // The health route is served separately, so the token-free call has an answer of its own.
        service.route("GET", "/health", FakeResponse::json(200, response(QStringLiteral("serviceInfo"))));
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        QTemporaryDir folder;

        // createJob carries both the token and the key, so every row refuses it.
        QCOMPARE(fails(client.createJob(QStringLiteral("nb-1"), JobKind::probe, idempotencyKey)),
                 refusal);
        // Token rows go on to show that every authorized call is refused the same way.
        if (idempotencyKey == QStringLiteral("KEY-1")) {
            QCOMPARE(fails(client.access()), refusal);
            QCOMPARE(fails(client.downloadAudio(QStringLiteral("pr-1"), folder.filePath(QStringLiteral("a.m4a")))),
                     refusal);
            QCOMPARE(fails(client.flowSVG(QStringLiteral("pr-1"))), refusal);
            // Only the service status is asked without a token.
            QCOMPARE(written(runTask(client.health())), response(QStringLiteral("serviceInfo")));
            // Only health reached the service, so each refused call sent nothing.
            QCOMPARE(service.requestCount(), 1);
            QVERIFY(!service.lastRequest().hasHeader("Authorization"));
            return;
        }
        // With only the key at fault, createJob is the only call made, and nothing was sent.
        QCOMPARE(service.requestCount(), 0);
    }

    // Ids travel as one path segment: what they hold cannot change the
    // address, and ids that are no segment at all are refused unsent.
    void idsAreOneSegment_data()
    {
        // An empty target column marks an id that must be refused.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");  // empty: refused
        // Each of '/', '?', '#' and space is percent-encoded, so the id stays one segment and adds
        // no query or fragment.
        QTest::newRow("slash, question mark, hash, space")
            << QStringLiteral("a/b?c#d e") << QByteArray("/v1/sources/a%2Fb%3Fc%23d%20e");
        // '%' becomes %25, so it cannot start an escape, and é becomes its UTF-8 bytes C3 A9.
        QTest::newRow("percent and accent") << QStringLiteral("50%é") << QByteArray("/v1/sources/50%25%C3%A9");
        // Dots inside an id leave it a normal segment and are sent unchanged.
        QTest::newRow("dots inside") << QStringLiteral("a..b") << QByteArray("/v1/sources/a..b");
        // An empty id, ".", and ".." would leave no segment or be read as a dot segment that
        // changes the path, so all three are refused.
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("dot") << QStringLiteral(".") << QByteArray();
        QTest::newRow("dot dot") << QStringLiteral("..") << QByteArray();
    }

    void idsAreOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        FakeService service;
        // A 204 answer suits deleteSource, which returns nothing.
        service.setFallback([](const RecordedRequest&) { return FakeResponse::empty(204); });
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        if (target.isEmpty()) {
            // Refused ids end as invalidResponse with no request sent.
            QCOMPARE(fails(client.deleteSource(id)), ServiceError::invalidResponse());
            QCOMPARE(service.requestCount(), 0);
            return;
        }
        runTask(client.deleteSource(id));
        QCOMPARE(service.lastRequest().target, target);
    }

    // Qt would carry the bearer header to whatever host a redirect names.
    void redirectsStayWithinTheOrigin()
    {
        // Two fakes on separate ports are separate origins.
        FakeService service;
        FakeService elsewhere;
        // This fallback would answer the notebooks call with valid data, so following the redirect
        // would make the call succeed and be counted here.
        elsewhere.setFallback([](const RecordedRequest&) { return FakeResponse::json(200, response(QStringLiteral("notebooks"))); });
        // The redirect names a full address on the other fake, which lies outside the service's
        // origin.
        service.route("GET", "/v1/notebooks", FakeResponse::redirect(302, elsewhere.url(QStringLiteral("/steal")).toEncoded()));
        // The relative redirect stays on the same origin and is followed.
        service.route("GET", "/v1/access", FakeResponse::redirect(307, "/v2/access"));
        service.route("GET", "/v2/access", FakeResponse::json(200, response(QStringLiteral("serviceInfo"))));
        const ServiceClient client(ServiceConfiguration{service.url(), token});

        // The cross-origin redirect is not followed. Its 302 comes back as a rejection with the
        // status's phrase.
        QCOMPARE(fails(client.notebooks()), ServiceError::rejected(302, QStringLiteral("encontrado em outro endereço")));
        // Nothing at all reached the other origin, so the token was not sent there.
        QCOMPARE(elsewhere.requestCount(), 0);

        QCOMPARE(written(runTask(client.access())), response(QStringLiteral("serviceInfo")));
        // The 307 was followed to its new path on the same fake.
        QCOMPARE(service.lastRequest().target, QByteArray("/v2/access"));
        // The followed request still carries the bearer token, because its origin is unchanged.
        QCOMPARE(service.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
    }
};

// QTEST_GUILESS_MAIN runs every private slot with a QCoreApplication, which is enough for the
// network classes and the event loop that runTask drives.
QTEST_GUILESS_MAIN(ServiceClientTest)
#include "ServiceClientTest.moc"
