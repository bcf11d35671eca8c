#pragma once

#include "Models/Contracts/Contracts.h"
#include "Services/SSEParser.h"
#include "Services/ServiceClient.h"
#include "Services/ServiceError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class QNetworkReply;

namespace Zozodadi {

// A job's events, followed live from the service's server-sent events feed
// (ServiceClient::events()). The feed is opened at once; every event is kept,
// in order, until the consumer takes it with next(). A dropped connection, a
// connection silent for the inactivity limit, an event that does not read, a
// line longer than maximumLineBytes, and a feed the service closes before the
// job's terminal event are each a failed attempt, retried after the retry
// pause (1 s), then twice it, resuming after the last event received
// ("Last-Event-ID"): a service that went down mid-job and came back goes on
// where it stopped. The third failure in a row ends the stream: with
// ServiceError::unreachable and a fixed Portuguese text (what the reader
// found wrong with an event goes to the debug log of serviceLog only), or
// normally when that third attempt was a feed closed early; what a job
// without its final event means is the caller's to say. Only an event past
// every one received before starts the count afresh, so a feed that keeps
// sending the same events and closing is given up like any other. An answer
// of the service outside 2xx ends the stream at once with its ServiceError.
// The stream ends normally after the job's terminal event, or when it is
// cancelled or destroyed (or its client's ServiceCancellation is); then
// nothing further is opened or awaited.
//
// Memory stays bounded whatever the feed sends: Qt is asked to buffer at most
// readBufferBytes of a connection ahead of the stream, and a connection on
// which it holds more than twice that (Qt sets its bound late, so a fast feed
// can slip past it) is dropped after the events in its first readBufferBytes
// are taken, a failed attempt like a line longer than maximumLineBytes
// (progress, if those events were new); a line (so also an event) holds at
// most maximumLineBytes.
//
// The stream uses a network session of its own unless its options give one
// (JobEventStreamOptions).
class JobEventStream : public QObject {
    Q_OBJECT

public:
    ~JobEventStream() override;

    static constexpr qsizetype maximumLineBytes = 1024 * 1024;
    static constexpr qint64 readBufferBytes = 256 * 1024;

    // The next event; none once the stream has ended normally. Throws the
    // ServiceError the stream failed with, once the events before it have
    // been taken. Safe to await across the stream's destruction: a pending
    // call then ends with none. Calls that wait at the same time are served
    // in the order they were made.
    QCoro::Task<std::optional<JobEvent>> next();

    // Ends the stream now: the connection is dropped, a pause is called off,
    // and a pending next() returns none once the events already received are
    // taken.
    void cancel();

    bool isFinished() const;

    // The request of one connection to the job's feed, resuming after
    // `resumePoint`, with a time limit of `inactivityLimit` (60 s) between
    // pieces of data. Throws ServiceError::invalidResponse when no address
    // can be formed.
    static QNetworkRequest feedRequest(const ServiceClient& client, const QString& jobID, qint64 resumePoint,
                                       std::chrono::milliseconds inactivityLimit = std::chrono::seconds(60));

private:
    friend class ServiceClient;

    // What the stream and its consumer share; outlives the stream while a
    // next() is pending.
    struct Buffer {
        QList<JobEvent> events;
        bool ended = false;
        std::optional<ServiceError> error;
        QList<std::coroutine_handle<>> waiters;  // in the order they came
        bool wakeScheduled = false;
    };
    struct Wait {
        std::shared_ptr<Buffer> buffer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const { buffer->waiters.append(handle); }
        void await_resume() const noexcept {}
    };
    static void wake(const std::shared_ptr<Buffer>& buffer);

    JobEventStream(ServiceClient client, QString jobID, qint64 after, JobEventStreamOptions options);

    void openConnection();
    void readAvailable();
    void connectionFinished();
    // Splits the bytes into lines (CRLF, LF or CR) and handles each, until
    // the connection is over (terminal event, unreadable event).
    void consume(const QByteArray& bytes);
    // One line's bytes, without its line end; false once the line has ended
    // the connection.
    bool handleLine(const QByteArray& bytes);
    bool checkAnswer();
    void connectionFailed(const QString& description);
    // Drops the connection and counts a failed attempt; the stream ends with
    // `last` once the attempts are spent (none: normally).
    void attemptFailed(std::optional<ServiceError> last);
    void dropConnection();
    void finish(std::optional<ServiceError> error);

    std::shared_ptr<Buffer> m_buffer = std::make_shared<Buffer>();
    const ServiceClient m_client;
    const QString m_jobID;
    qint64 m_resumePoint;
    // The highest `seq` handed over: only an event past it starts the
    // failure count afresh.
    qint64 m_furthest;
    int m_failures = 0;
    const ContractCoding::Decoder m_decoder = ContractCoding::decoder();

    const std::chrono::milliseconds m_inactivityLimit;
    const std::chrono::milliseconds m_retryPause;
    std::shared_ptr<QNetworkAccessManager> m_session;
    QPointer<QNetworkReply> m_reply;
    QTimer m_pause;

    // Per connection.
    SSEParser m_parser{maximumLineBytes};
    QByteArray m_partialLine;
    bool m_skipLineFeed = false;
    bool m_answerChecked = false;
    qint64 m_received = 0;
};

} // namespace Zozodadi
