#include "Services/NetworkExchange.h"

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

ReplyPointer start(QNetworkAccessManager& session, const QByteArray& method, const QNetworkRequest& request,
                   const std::optional<QByteArray>& body)
{
    if (body)
        return ReplyPointer(session.sendCustomRequest(request, method, *body));
    if (method == "GET")
        return ReplyPointer(session.get(request));
    if (method == "POST")
        return ReplyPointer(session.post(request, QByteArray()));
    if (method == "DELETE")
        return ReplyPointer(session.deleteResource(request));
    return ReplyPointer(session.sendCustomRequest(request, method));
}

QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body)
{
    ReplyPointer reply = start(session, method, request, body);
    co_await reply.get();
    Result result;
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

std::optional<QString> transportFailure(const QNetworkReply& reply, qint64 received)
{
    const std::optional<int> status = httpStatus(reply);
    if (reply.error() != QNetworkReply::NoError) {
        if (status && isStatusError(reply.error()))
            return std::nullopt;
        return reply.errorString();
    }
    // Only an answer that may carry a body can have lost part of it; a
    // decompressed body has another length than the one announced.
    const bool mayHaveBody = status && *status >= 200 && *status != 204 && *status != 304;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (mayHaveBody && length.isValid() && (encoding.isEmpty() || encoding == "identity")
        && received < length.toLongLong())
        return QStringLiteral("A conexão caiu antes do fim da resposta.");
    return std::nullopt;
}

}  // namespace NetworkExchange
