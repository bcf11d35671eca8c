#pragma once

#include "Services/ServiceCancellation.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Zozodadi {

// What the service client and its event stream need from Qt's HTTP client:
// one exchange with the body in memory, the following of a reply whose body
// a reader of its own takes (a download), and the line between an answer of
// the service (whatever its status) and a transport failure, told in
// Portuguese.
namespace NetworkExchange {

using Cancellation = std::shared_ptr<ServiceCancellation::Token>;

// How much of an answer Qt may hold unread for its reader: past it, Qt reads
// no further from the connection until the reader has taken some. Without a
// bound Qt reads on as fast as the service sends, however much that is,
// also while nobody reads any more.
inline constexpr qint64 readBufferBytes = 1024 * 1024;

struct Result {
    std::optional<int> status;              // none when no HTTP answer arrived
    QByteArray body;
    std::optional<QString> transportError;  // what the user reads about it
    // The body passed its cap (or announced that it would): it was not read
    // on, `body` is empty and the exchange was dropped.
    bool tooLarge = false;
};

// Deletes a reply, which stops its transfer (its destructor calls the HTTP
// request off) and lets go of what Qt holds of it at once. Every owner
// resumes from the event loop (follow()), never inside a signal of the
// reply, where deleting it would not be safe.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { delete reply; }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Starts `method` for `request` with `body` (none: no body at all, and no
// Content-Type; an empty POST still announces its zero length), with a read
// buffer of readBufferBytes, aborted when `cancellation` (if any) is
// cancelled. Throws ServiceError::cancelled(), sending nothing, when it has
// been already.
ReplyPointer start(QNetworkAccessManager& session, const QByteArray& method, const QNetworkRequest& request,
                   const std::optional<QByteArray>& body, const Cancellation& cancellation);

// How the following of a reply ended.
enum class Ending {
    finished,   // the reply finished: its answer is whole, or it failed
    gaveUp,     // its reader wanted no more of it
    outlasted,  // it passed its total time limit
};

// The longest an exchange may take in all: `base`, and as long again as the
// bytes it moved (sent and received) take at `bytesPerSecond`. A transfer
// steadily faster than that never reaches it, however large; a trickle ends
// soon after `base`.
struct TotalLimit {
    std::chrono::milliseconds base;
    qint64 bytesPerSecond;

    // The limit once `bytes` have moved.
    std::chrono::milliseconds after(qint64 bytes) const;
};

// Takes what a reply holds of its body as it arrives; answers false when it
// wants no more of the reply. It runs from the reply's signals: it must not
// throw, nor delete the reply.
using Reader = std::function<bool(QNetworkReply&)>;

// Follows `reply` until it finishes, `read` gives up, or `totalLimit` (if
// any) has passed since the call, whichever comes first. `read` runs on each
// piece of the body as it arrives, and also once the headers are in when
// `readHeaders`; not when the reply finishes, where the caller takes what is
// left. The call resumes from the event loop, never from inside a signal of
// the reply. A reply that did not finish is left running as it is: deleting
// it (ReplyPointer) stops it. It is never aborted here, since Qt may already
// have queued its report of a refusal, and an abort would report a second
// failure.
QCoro::Task<Ending> follow(QNetworkReply& reply, Reader read, bool readHeaders,
                           std::optional<TotalLimit> totalLimit);

// One whole exchange, its body read as it arrives. A body longer than
// `maximumBytes` (AnswerLimits::refusal when the status is 400 or more), or
// one that announces such a length, is not read on: the exchange is dropped
// at once and the result is `tooLarge`, with the status. An exchange still
// running past `totalLimit` is dropped as a transport failure
// (tookTooLong()). Throws ServiceError::cancelled() when `cancellation`
// called it off, whatever the reply got to before.
QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body, Cancellation cancellation, qint64 maximumBytes,
                            TotalLimit totalLimit);

// What the user reads of an exchange that passed its total time limit.
QString tookTooLong();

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

} // namespace Zozodadi
