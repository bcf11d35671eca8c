#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// What the service client and its event stream need from Qt's HTTP client:
// one exchange with the body in memory, and the line between an answer of the
// service (whatever its status) and a transport failure.
namespace NetworkExchange {

struct Result {
    std::optional<int> status;              // none when no HTTP answer arrived
    QByteArray body;
    std::optional<QString> transportError;  // the HTTP client's own description
};

// Deletes a reply once control is back in the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Starts `method` for `request` with `body` (none: no body at all, and no
// Content-Type; an empty POST still announces its zero length).
ReplyPointer start(QNetworkAccessManager& session, const QByteArray& method, const QNetworkRequest& request,
                   const std::optional<QByteArray>& body);

QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body);

// The status of the reply's HTTP answer, if one arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

// The description of the reply's transport failure, or none when the reply
// carries an answer of the service. `received` counts the body's bytes: Qt can
// report a body cut by a closing peer as complete, so a body shorter than its
// Content-Length is a lost connection too.
std::optional<QString> transportFailure(const QNetworkReply& reply, qint64 received);

}  // namespace NetworkExchange
