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

// A job's events, followed live from the service's server-sent events feed
// (ServiceClient::events()). The feed is opened at once; every event is kept,
// in order, until the consumer takes it with next(). A dropped connection, a
// connection silent for the inactivity limit, an event that does not read and
// a line longer than maximumLineBytes are each a failed attempt, retried after
// 1 s, then 2 s, resuming after the last event received ("Last-Event-ID");
// the third failure in a row ends the stream with ServiceError::unreachable
// and a fixed Portuguese text (what the reader found wrong with an event goes
// to the debug log of serviceLog only). An answer of the service outside 2xx
// ends it at once with its ServiceError. The stream ends normally after the
// job's terminal event, when the service closes the feed, or when it is
// cancelled or destroyed (or its client's ServiceCancellation is); then
// nothing further is opened or awaited.
//
// Memory stays bounded whatever the feed sends: Qt is asked to buffer at most
// readBufferBytes of a connection ahead of the stream, and a connection on
// which it holds more than twice that (Qt sets its bound late, so a fast feed
// can slip past it) is a failed attempt like a line longer than
// maximumLineBytes; a line (so also an event) holds at most maximumLineBytes.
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
    void dropConnection();
    void finish(std::optional<ServiceError> error);

    std::shared_ptr<Buffer> m_buffer = std::make_shared<Buffer>();
    const ServiceClient m_client;
    const QString m_jobID;
    qint64 m_resumePoint;
    int m_failures = 0;
    const ContractCoding::Decoder m_decoder = ContractCoding::decoder();

    const std::chrono::milliseconds m_inactivityLimit;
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
