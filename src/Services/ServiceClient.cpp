/*
 * Client for the service's HTTP API, used as a value. exchange() is the common path: makeRequest()
 * resolves the path under the base URL and adds the bearer token, and every header value is
 * checked for control characters. NetworkExchange::perform() then runs the request under the
 * client's cancellation and total limit, and check() turns the status into a ServiceError.
 * cancellable(), withEventOptions(), withTotalTimeLimit() and withDownloadLimits() return adjusted
 * copies that keep the same session. events() builds a JobEventStream from this client.
 */
#include "Services/ServiceClient.h"

#include "Services/JobEventStream.h"
#include "Services/NetworkExchange.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace Zozodadi {

namespace {

using namespace std::chrono_literals;

// The chat's answer is written while its request waits: minutes may pass
// before its first byte.
constexpr ServiceClient::TimeLimits answerLimits{180s, 6min};
// The voices of the user's account come from the voice provider, through
// the service.
constexpr ServiceClient::TimeLimits accountVoicesLimits{60s, 3min};

// What the user reads of a status when the service sent no detail of its
// own: the status's meaning in Portuguese, whatever reason phrase the server
// sent (a proxy or a framework words it in English). Each reads after
// "O serviço recusou o pedido (N): "; the one of 404 is shown alone, so it
// is a sentence of its own.
QString statusText(int status)
{
    // Statuses with a phrase of their own are matched first. Any other status falls back to its
    // class, counted in hundreds: 418 is not listed, and 418 / 100 = 4 gives "pedido não aceito".
    // A status such as 99 or 600 gives "status desconhecido".
    switch (status) {
    case 100: return QStringLiteral("continuar");
    case 101: return QStringLiteral("troca de protocolo");
    case 200: return QStringLiteral("tudo certo");
    case 201: return QStringLiteral("criado");
    case 202: return QStringLiteral("aceito");
    case 203: return QStringLiteral("informação de outra fonte");
    case 204: return QStringLiteral("sem conteúdo");
    case 205: return QStringLiteral("conteúdo reiniciado");
    case 206: return QStringLiteral("conteúdo parcial");
    case 300: return QStringLiteral("várias opções de endereço");
    case 301: return QStringLiteral("movido para outro endereço");
    case 302: return QStringLiteral("encontrado em outro endereço");
    case 303: return QStringLiteral("veja outro endereço");
    case 304: return QStringLiteral("não modificado");
    case 307: return QStringLiteral("redirecionado por um tempo");
    case 308: return QStringLiteral("redirecionado de vez");
    case 400: return QStringLiteral("pedido malformado");
    case 401: return QStringLiteral("acesso não autorizado");
    case 402: return QStringLiteral("pagamento necessário");
    case 403: return QStringLiteral("acesso proibido");
    case 404: return QStringLiteral("O serviço não encontrou o que foi pedido.");
    case 405: return QStringLiteral("operação não permitida");
    case 406: return QStringLiteral("formato de resposta não aceito");
    case 408: return QStringLiteral("o pedido demorou demais");
    case 409: return QStringLiteral("conflito com o estado atual");
    case 410: return QStringLiteral("não existe mais");
    case 411: return QStringLiteral("tamanho do pedido não informado");
    case 412: return QStringLiteral("condição prévia não atendida");
    case 413: return QStringLiteral("pedido grande demais");
    case 414: return QStringLiteral("endereço longo demais");
    case 415: return QStringLiteral("tipo de conteúdo não aceito");
    case 416: return QStringLiteral("intervalo não disponível");
    case 417: return QStringLiteral("expectativa não atendida");
    case 421: return QStringLiteral("pedido enviado ao servidor errado");
    case 422: return QStringLiteral("dados do pedido não processáveis");
    case 423: return QStringLiteral("recurso bloqueado");
    case 424: return QStringLiteral("falhou uma etapa anterior");
    case 425: return QStringLiteral("pedido cedo demais");
    case 426: return QStringLiteral("é preciso outro protocolo");
    case 428: return QStringLiteral("condição prévia exigida");
    case 429: return QStringLiteral("pedidos demais; tente de novo daqui a pouco");
    case 431: return QStringLiteral("cabeçalhos grandes demais");
    case 451: return QStringLiteral("indisponível por motivo legal");
    case 500: return QStringLiteral("erro interno do serviço");
    case 501: return QStringLiteral("função não disponível no serviço");
    case 502: return QStringLiteral("um servidor intermediário recebeu uma resposta inválida");
    case 503: return QStringLiteral("serviço indisponível no momento");
    case 504: return QStringLiteral("um servidor intermediário não recebeu resposta a tempo");
    case 505: return QStringLiteral("versão de HTTP não suportada");
    case 507: return QStringLiteral("espaço insuficiente no serviço");
    case 511: return QStringLiteral("é preciso entrar na rede primeiro");
    default: break;
    }
    switch (status / 100) {
    case 1: return QStringLiteral("resposta provisória");
    case 2: return QStringLiteral("sucesso");
    case 3: return QStringLiteral("redirecionamento");
    case 4: return QStringLiteral("pedido não aceito");
    case 5: return QStringLiteral("erro do serviço");
    default: return QStringLiteral("status desconhecido");
    }
}

bool holdsControlCharacter(const QByteArray& value)
{
    // Bytes below 0x20 count, tab, CR and LF among them, and so does DEL. The cast to unsigned
    // char makes UTF-8 bytes 128 or more, so accented letters pass.
    return std::any_of(value.cbegin(), value.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Sets a header whose value holds no control character: a line break in a
// token or key would end the header's line and start one of its own.
void setHeader(QNetworkRequest& request, const QByteArray& name, const QByteArray& value)
{
    // A bad value stops the request before anything is sent.
    if (holdsControlCharacter(value))
        throw ServiceError::invalidResponse();
    request.setRawHeader(name, value);
}

// The "detail" of the service's error body: its text when the body is a JSON
// object with a string "detail", a fixed text for any other object, nothing
// when the body is not a JSON object.
std::optional<QString> errorDetail(const QByteArray& body)
{
    // A body that is empty or not JSON gives a null document, which is not an object, so the
    // caller falls back to statusText().
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue detail = document.object().value(QLatin1StringView("detail"));
    // A string detail goes through ContractCoding::cutText() before the user sees it.
    if (detail.isString())
        return ContractCoding::cutText(detail.toString());
    // An object whose "detail" is missing or not a string, such as a list, gets a fixed text
    // instead of the status phrase.
    return QStringLiteral("dados inválidos no pedido");
}

}  // namespace

// Every copy made from this client keeps the same session through the shared pointer.
ServiceClient::ServiceClient(ServiceConfiguration configuration, std::shared_ptr<QNetworkAccessManager> session)
    : m_configuration(std::move(configuration))
    , m_session(std::move(session))
{
}

std::shared_ptr<QNetworkAccessManager> ServiceClient::sharedSession()
{
    // Deliberately never destroyed: clients and their running requests may
    // outlive the application object at exit.
    static auto* const shared = new std::shared_ptr<QNetworkAccessManager>(std::make_shared<QNetworkAccessManager>());
    // Each call hands back another owner of one and the same manager, so every client made with it
    // shares its connections.
    return *shared;
}

ServiceClient ServiceClient::cancellable(const ServiceCancellation& cancellation) const
{
    // A client that already has a cancellation keeps it and joins it with the new one through
    // either(). Either owner calling off then stops this copy's requests.
    ServiceClient copy = *this;
    copy.m_cancellation = m_cancellation ? ServiceCancellation::either(m_cancellation, cancellation.token())
                                         : cancellation.token();
    return copy;
}

ServiceClient ServiceClient::withEventOptions(JobEventStreamOptions options) const
{
    ServiceClient copy = *this;
    copy.m_eventOptions = std::move(options);
    return copy;
}

ServiceClient ServiceClient::withTotalTimeLimit(std::chrono::milliseconds limit) const
{
    ServiceClient copy = *this;
    copy.m_totalLimit = limit;
    return copy;
}

ServiceClient ServiceClient::withDownloadLimits(const DownloadLimits& limits) const
{
    ServiceClient copy = *this;
    copy.m_downloadLimits = limits;
    return copy;
}

// A limit set with withTotalTimeLimit() replaces the endpoint's own total for every exchange of
// this copy. The byte rate is always steadyBytesPerSecond.
NetworkExchange::TotalLimit ServiceClient::totalLimit(const TimeLimits& limits) const
{
    return {m_totalLimit.value_or(limits.total), steadyBytesPerSecond};
}

QNetworkRequest ServiceClient::makeRequest(const RequestPath& path, bool authorized) const
{
    // The base becomes a folder so that a relative path lands under its own
    // path; a base that already ends in "/" keeps one slash.
    QUrl folder = m_configuration.baseURL;
    if (!folder.path().endsWith(u'/'))
        folder.setPath(folder.path() + u'/');
    // StrictMode makes a malformed path invalid instead of repaired.
    const QUrl relative(path.toString(), QUrl::StrictMode);
    const QUrl url = folder.resolved(relative);
    const QString scheme = url.scheme();
    // The token goes nowhere but to the service over HTTP; other schemes
    // (file:, data:, ...) would read something else entirely.
    if (!path.isValid() || !relative.isValid() || !folder.isValid() || !url.isValid()
        || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw ServiceError::invalidResponse();

    QNetworkRequest request(url);
    // A 60-second silence limit by default; exchange() replaces it with the endpoint's own.
    request.setTransferTimeout(60 * 1000);
    if (authorized) {
        // A code pasted with a tab or a line break in it is the user's to
        // mend, not a fault of the service.
        const QByteArray token = m_configuration.token.toUtf8();
        // A bad token throws invalidToken() rather than invalidResponse(), so the user is told to
        // mend the code.
        if (holdsControlCharacter(token))
            throw ServiceError::invalidToken();
        setHeader(request, "Authorization", "Bearer " + token);
        // Qt would carry the bearer header along to whatever host a redirect
        // names; it may only follow redirects within the service's origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    }
    return request;
}

void ServiceClient::check(std::optional<int> status, const std::optional<QByteArray>& body)
{
    // Without a status no HTTP answer arrived. Every 2xx passes, and 401 means unauthorized
    // whatever the body says.
    if (!status)
        throw ServiceError::invalidResponse();
    if (*status >= 200 && *status <= 299)
        return;
    if (*status == 401)
        throw ServiceError::unauthorized();
    // For example, 409 with {"detail":"x"} throws rejected(409, "x"). A 404 whose body is not JSON
    // throws notFound() with the sentence from statusText().
    const QString detail = (body ? errorDetail(*body) : std::nullopt).value_or(statusText(*status));
    if (*status == 404)
        throw ServiceError::notFound(detail);
    throw ServiceError::rejected(*status, detail);
}

// The client is taken by value, so the coroutine frame holds its own copy of session,
// configuration and cancellation across every suspension, however long the caller's client lives.
QCoro::Task<std::optional<QByteArray>> ServiceClient::exchange(ServiceClient self, QByteArray method,
                                                               RequestPath path, std::optional<RawBody> body,
                                                               TimeLimits limits, Headers headers, bool authorized,
                                                               qint64 maximumBytes)
{
    QNetworkRequest request = self.makeRequest(path, authorized);
    // The endpoint's silence limit overrides makeRequest()'s 60 seconds; the total limit is
    // applied separately by perform().
    request.setTransferTimeout(int(std::chrono::milliseconds(limits.silence).count()));
    for (const auto& [name, value] : headers)
        setHeader(request, name, value);
    std::optional<QByteArray> bytes;
    if (body) {
        // A body without a content type is sent with no Content-Type header.
        if (body->contentType)
            setHeader(request, "Content-Type", *body->contentType);
        bytes = std::move(body->bytes);
    }

    const NetworkExchange::TotalLimit total = self.totalLimit(limits);
    const NetworkExchange::Result result =
        co_await NetworkExchange::perform(*self.m_session, std::move(method), std::move(request), std::move(bytes),
                                          self.m_cancellation, maximumBytes, total);
    // A transport failure is reported before any status is looked at.
    if (result.transportError)
        throw ServiceError::unreachable(*result.transportError);
    // A body that was too large is not handed to check(), so an error status reads with
    // statusText(). A too-large 2xx passes and yields none.
    check(result.status, result.tooLarge ? std::nullopt : std::optional<QByteArray>(result.body));
    if (result.tooLarge)
        co_return std::nullopt;
    co_return result.body;
}

QCoro::Task<void> ServiceClient::onWorkerThread(std::function<void()> work)
{
    // A named future: g++ 12 can destroy a temporary inside co_await twice.
    const QFuture<void> running = QtConcurrent::run(std::move(work));
    // The work runs on Qt's global thread pool, and the caller resumes when it has finished.
    co_await running;
}

// ---- service status ---------------------------------------------------------

QCoro::Task<ServiceInfo> ServiceClient::health() const
{
    return send<ServiceInfo>(*this, "GET", QStringLiteral("health"), NoBody{}, ordinaryLimits, {}, false);
}

QCoro::Task<ServiceInfo> ServiceClient::access() const
{
    return send<ServiceInfo>(*this, "GET", QStringLiteral("v1/access"));
}

// ---- notebooks, sources, passages, conversations ---------------------------

QCoro::Task<QList<Notebook>> ServiceClient::notebooks() const
{
    return send<QList<Notebook>>(*this, "GET", QStringLiteral("v1/notebooks"));
}

QCoro::Task<Notebook> ServiceClient::createNotebook(QString title) const
{
    return send<Notebook>(*this, "POST", QStringLiteral("v1/notebooks"), NotebookCreate{std::move(title)});
}

QCoro::Task<void> ServiceClient::deleteNotebook(QString id) const
{
    // segment() turns an id "a/b" into "a%2Fb", one segment. An empty id makes makeRequest() throw
    // before anything is sent.
    return send<void>(*this, "DELETE", RequestPath(QStringLiteral("v1/notebooks/")).segment(id));
}

QCoro::Task<Notebook> ServiceClient::updateNotebook(QString id, NotebookUpdate update) const
{
    return send<Notebook>(*this, "PATCH", RequestPath(QStringLiteral("v1/notebooks/")).segment(id), std::move(update));
}

QCoro::Task<QList<Source>> ServiceClient::sources(QString notebookID) const
{
    return send<QList<Source>>(*this, "GET",
                               RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/sources"));
}

QCoro::Task<Source> ServiceClient::addURLSource(QString notebookID, QString url) const
{
    return send<Source>(*this, "POST",
                        RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/sources/url"),
                        UrlSourceCreate{std::move(url)});
}

QCoro::Task<void> ServiceClient::deleteSource(QString id) const
{
    return send<void>(*this, "DELETE", RequestPath(QStringLiteral("v1/sources/")).segment(id));
}

QCoro::Task<QList<Passage>> ServiceClient::passages(QString sourceID, qint64 limit, qint64 offset) const
{
    // The numbers go out in decimal: a limit of 50 and an offset of 100 give
    // "?limit=50&offset=100".
    return send<QList<Passage>>(*this, "GET",
                                RequestPath(QStringLiteral("v1/sources/"))
                                    .segment(sourceID)
                                    .text(u"/passages")
                                    .query(u"limit", QString::number(limit))
                                    .query(u"offset", QString::number(offset)));
}

QCoro::Task<PassageView> ServiceClient::passage(QString id) const
{
    return send<PassageView>(*this, "GET", RequestPath(QStringLiteral("v1/passages/")).segment(id));
}

QCoro::Task<QList<Conversation>> ServiceClient::conversations(QString notebookID, QString query) const
{
    // The query is always appended, so an empty search still sends "?q=".
    return send<QList<Conversation>>(*this, "GET",
                                     RequestPath(QStringLiteral("v1/notebooks/"))
                                         .segment(notebookID)
                                         .text(u"/conversations")
                                         .query(u"q", query));
}

QCoro::Task<Exchange> ServiceClient::startConversation(QString notebookID, QString text) const
{
    // answerLimits, not the ordinary ones, so the long wait for the written answer is not cut
    // short.
    return send<Exchange>(*this, "POST",
                          RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/conversations"),
                          MessageCreate{std::move(text)}, answerLimits);
}

QCoro::Task<Exchange> ServiceClient::sendMessage(QString conversationID, QString text) const
{
    return send<Exchange>(*this, "POST",
                          RequestPath(QStringLiteral("v1/conversations/")).segment(conversationID).text(u"/messages"),
                          MessageCreate{std::move(text)}, answerLimits);
}

QCoro::Task<Exchange> ServiceClient::retry(QString messageID) const
{
    // A retry sends no body and waits as long as a new message does.
    return send<Exchange>(*this, "POST",
                          RequestPath(QStringLiteral("v1/messages/")).segment(messageID).text(u"/retry"), NoBody{},
                          answerLimits);
}

QCoro::Task<QList<Message>> ServiceClient::messages(QString conversationID) const
{
    return send<QList<Message>>(
        *this, "GET", RequestPath(QStringLiteral("v1/conversations/")).segment(conversationID).text(u"/messages"));
}

QCoro::Task<void> ServiceClient::deleteConversation(QString id) const
{
    return send<void>(*this, "DELETE", RequestPath(QStringLiteral("v1/conversations/")).segment(id));
}

QCoro::Task<Source> ServiceClient::sendToSources(QString conversationID) const
{
    return send<Source>(
        *this, "POST",
        RequestPath(QStringLiteral("v1/conversations/")).segment(conversationID).text(u"/send-to-sources"));
}

// ---- voices, missions, productions, settings, models, jobs -----------------

QCoro::Task<QList<Voice>> ServiceClient::voices() const
{
    return send<QList<Voice>>(*this, "GET", QStringLiteral("v1/voices"));
}

QCoro::Task<Voice> ServiceClient::createVoice(VoiceCreate voice) const
{
    return send<Voice>(*this, "POST", QStringLiteral("v1/voices"), std::move(voice));
}

QCoro::Task<Voice> ServiceClient::updateVoice(QString id, VoiceUpdate update) const
{
    return send<Voice>(*this, "PATCH", RequestPath(QStringLiteral("v1/voices/")).segment(id), std::move(update));
}

QCoro::Task<void> ServiceClient::deleteVoice(QString id) const
{
    return send<void>(*this, "DELETE", RequestPath(QStringLiteral("v1/voices/")).segment(id));
}

QCoro::Task<Job> ServiceClient::createMission(QString notebookID, MissionCreate mission) const
{
    return send<Job>(*this, "POST",
                     RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/missions"),
                     std::move(mission));
}

QCoro::Task<QList<Production>> ServiceClient::productions(QString notebookID) const
{
    return send<QList<Production>>(
        *this, "GET", RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/productions"));
}

QCoro::Task<ProductionDetail> ServiceClient::production(QString id) const
{
    return send<ProductionDetail>(*this, "GET", RequestPath(QStringLiteral("v1/productions/")).segment(id));
}

QCoro::Task<void> ServiceClient::deleteProduction(QString id) const
{
    return send<void>(*this, "DELETE", RequestPath(QStringLiteral("v1/productions/")).segment(id));
}

QCoro::Task<QList<ProviderStatus>> ServiceClient::providers() const
{
    return send<QList<ProviderStatus>>(*this, "GET", QStringLiteral("v1/settings/providers"));
}

QCoro::Task<ProviderStatus> ServiceClient::setElevenLabsKey(QString apiKey) const
{
    // The key travels in the body, never in the address.
    return send<ProviderStatus>(*this, "PUT", QStringLiteral("v1/settings/providers/elevenlabs"),
                                ProviderKey{std::move(apiKey)});
}

QCoro::Task<ProviderStatus> ServiceClient::clearElevenLabsKey() const
{
    return send<ProviderStatus>(*this, "DELETE", QStringLiteral("v1/settings/providers/elevenlabs"));
}

QCoro::Task<QList<AccountVoice>> ServiceClient::accountVoices() const
{
    // Its own limits, since the answer comes from the voice provider through the service.
    return send<QList<AccountVoice>>(*this, "GET", QStringLiteral("v1/elevenlabs/voices"), NoBody{},
                                     accountVoicesLimits);
}

QCoro::Task<QList<RoleModel>> ServiceClient::models() const
{
    return send<QList<RoleModel>>(*this, "GET", QStringLiteral("v1/models"));
}

QCoro::Task<Job> ServiceClient::createJob(QString notebookID, JobKind kind, QString idempotencyKey) const
{
    // The caller's key goes out as an Idempotency-Key header, and setHeader() refuses it when it
    // holds a control character.
    return send<Job>(*this, "POST", RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/jobs"),
                     JobCreate{kind}, ordinaryLimits, {{"Idempotency-Key", idempotencyKey.toUtf8()}});
}

QCoro::Task<Job> ServiceClient::job(QString id) const
{
    return send<Job>(*this, "GET", RequestPath(QStringLiteral("v1/jobs/")).segment(id));
}

// ---- job events -------------------------------------------------------------

std::unique_ptr<JobEventStream> ServiceClient::events(QString jobID, qint64 after) const
{
    // Uses the options set by withEventOptions(), or the defaults when none were set.
    return events(std::move(jobID), after, m_eventOptions);
}

std::unique_ptr<JobEventStream> ServiceClient::events(QString jobID, qint64 after, JobEventStreamOptions options) const
{
    // The stream is given this client, with its session, cancellation and limits, together with
    // the job id and the event to start after.
    return std::unique_ptr<JobEventStream>(new JobEventStream(*this, std::move(jobID), after, std::move(options)));
}

} // namespace Zozodadi
