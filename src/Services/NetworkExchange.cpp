#include "Services/NetworkExchange.h"

#include "Services/ServiceError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>

namespace NetworkExchange {

namespace {

// Qt reports a failing HTTP status as an error of its own; those answers
// still carry the service's status and body.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299)                          // content errors (4xx)
        || error == QNetworkReply::ProtocolInvalidOperationError  // 400
        || (code >= 401 && code <= 499)                          // server errors (5xx)
        || error == QNetworkReply::InsecureRedirectError;        // a redirect not followed
}

}  // namespace

void throwIfCancelled(const Cancellation& cancellation)
{
    if (cancellation && cancellation->isCancelled())
        throw ServiceError::cancelled();
}

ReplyPointer start(QNetworkAccessManager& session, const QByteArray& method, const QNetworkRequest& request,
                   const std::optional<QByteArray>& body, const Cancellation& cancellation)
{
    throwIfCancelled(cancellation);
    ReplyPointer reply;
    if (body)
        reply.reset(session.sendCustomRequest(request, method, *body));
    else if (method == "GET")
        reply.reset(session.get(request));
    else if (method == "POST")
        reply.reset(session.post(request, QByteArray()));
    else if (method == "DELETE")
        reply.reset(session.deleteResource(request));
    else
        reply.reset(session.sendCustomRequest(request, method));
    if (cancellation)
        cancellation->watch(reply.get());
    return reply;
}

QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body, Cancellation cancellation)
{
    ReplyPointer reply = start(session, method, request, body, cancellation);
    co_await reply.get();
    throwIfCancelled(cancellation);
    Result result;
    // A reply aborted by its time limit is closed: there is nothing to read.
    if (reply->isOpen())
        result.body = reply->readAll();
    result.transportError = transportFailure(*reply, result.body.size());
    if (!result.transportError)
        result.status = httpStatus(*reply);
    co_return result;
}

std::optional<int> httpStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool arrivesUnchanged(const QNetworkReply& reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return encoding.isEmpty() || encoding == "identity";
}

std::optional<QString> transportFailure(const QNetworkReply& reply, qint64 received)
{
    const QString dropped = QStringLiteral("A conexão caiu antes do fim da resposta.");
    const std::optional<int> status = httpStatus(reply);
    if (reply.error() != QNetworkReply::NoError) {
        if (status && isStatusError(reply.error()))
            return std::nullopt;
        // Closed after the answer had begun: part of it is lost.
        if (status && reply.error() == QNetworkReply::RemoteHostClosedError)
            return dropped;
        return describe(reply.error());
    }
    // Only an answer that may carry a body can have lost part of it; a
    // decompressed body has another length than the one announced.
    const bool mayHaveBody = status && *status >= 200 && *status != 204 && *status != 304;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (mayHaveBody && length.isValid() && arrivesUnchanged(reply) && received < length.toLongLong())
        return dropped;
    return std::nullopt;
}

QString describe(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("O serviço recusou a conexão.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("O endereço do serviço não foi encontrado.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("O serviço demorou demais para responder.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O serviço encerrou a conexão sem responder.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Não foi possível abrir uma conexão segura com o serviço.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("A rede não está disponível.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("O serviço redirecionou o pedido para um endereço não permitido.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("Não foi possível falar com o serviço pelo proxy.");
    default:
        break;
    }
    return QStringLiteral("A conexão com o serviço falhou.");
}

}  // namespace NetworkExchange
