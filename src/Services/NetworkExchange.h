#pragma once

#include "Services/ServiceCancellation.h"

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
// service (whatever its status) and a transport failure, told in Portuguese.
namespace NetworkExchange {

using Cancellation = std::shared_ptr<ServiceCancellation::Token>;

struct Result {
    std::optional<int> status;              // none when no HTTP answer arrived
    QByteArray body;
    std::optional<QString> transportError;  // what the user reads about it
    // The body passed its cap (or announced that it would): it was not read
    // on, `body` is empty and the exchange was dropped.
    bool tooLarge = false;
};

// Deletes a reply once control is back in the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Starts `method` for `request` with `body` (none: no body at all, and no
// Content-Type; an empty POST still announces its zero length), aborted when
// `cancellation` (if any) is cancelled. Throws ServiceError::cancelled(),
// sending nothing, when it has been already.
ReplyPointer start(QNetworkAccessManager& session, const QByteArray& method, const QNetworkRequest& request,
                   const std::optional<QByteArray>& body, const Cancellation& cancellation);

// One whole exchange, its body read as it arrives. A body longer than
// `maximumBytes` (AnswerLimits::refusal when the status is 400 or more), or
// one that announces such a length, is not read on: the exchange is dropped
// at once and the result is `tooLarge`, with the status. Throws
// ServiceError::cancelled() when `cancellation` called it off, whatever the
// reply got to before.
QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body, Cancellation cancellation, qint64 maximumBytes);

// Throws ServiceError::cancelled() when `cancellation` has been cancelled.
void throwIfCancelled(const Cancellation& cancellation);

// The status of the reply's HTTP answer, if one arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

// Whether the reply's body reaches its reader as the service sent it, not
// decompressed by Qt: only then do its byte counts match the connection's.
bool arrivesUnchanged(const QNetworkReply& reply);

// What went wrong with the reply's transport, in Portuguese, or none when
// the reply carries an answer of the service. `received` counts the body's
// bytes: Qt can report a body cut by a closing peer as complete, so a body
// shorter than its Content-Length is a lost connection too.
std::optional<QString> transportFailure(const QNetworkReply& reply, qint64 received);

// The Portuguese text of one of Qt's transport failures; Qt's own texts are
// English. A time limit that ran out reads as such: Qt reports it as a
// cancellation, and our own cancellations never reach the user.
QString describe(QNetworkReply::NetworkError error);

}  // namespace NetworkExchange
