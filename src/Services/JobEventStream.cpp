#include "Services/JobEventStream.h"

#include "Services/NetworkExchange.h"
#include "Services/ServiceLog.h"

#include <QNetworkReply>

namespace Zozodadi {

namespace {

constexpr int failureLimit = 3;

// What the user reads after "Não foi possível falar com o serviço. " when
// the feed itself was at fault; what exactly was wrong goes to the debug log.
QString unreadableEvent()
{
    return QStringLiteral("O serviço enviou um evento que este app não entende.");
}

QString lineTooLong()
{
    return QStringLiteral("O serviço enviou um evento grande demais.");
}

}  // namespace

JobEventStream::JobEventStream(ServiceClient client, QString jobID, qint64 after, JobEventStreamOptions options)
    : m_client(std::move(client))
    , m_jobID(std::move(jobID))
    , m_resumePoint(after)
    , m_furthest(after)
    , m_inactivityLimit(options.inactivityLimit)
    , m_retryPause(options.retryPause)
    , m_session(options.session ? std::move(options.session) : std::make_shared<QNetworkAccessManager>())
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, &JobEventStream::openConnection);
    if (const auto& cancellation = m_client.m_cancellation) {
        if (cancellation->isCancelled()) {
            finish(std::nullopt);
            return;
        }
        connect(cancellation.get(), &ServiceCancellation::Token::cancelled, this, &JobEventStream::cancel);
    }
    openConnection();
}

JobEventStream::~JobEventStream()
{
    cancel();
}

QCoro::Task<std::optional<JobEvent>> JobEventStream::next()
{
    // Only the buffer is used from here on: the stream may be destroyed
    // while this call waits.
    const std::shared_ptr<Buffer> buffer = m_buffer;
    // A named awaiter: g++ 12 can destroy a class temporary built inside a
    // co_await expression twice.
    const Wait wait{buffer};
    while (buffer->events.isEmpty() && !buffer->ended)
        co_await wait;
    if (!buffer->events.isEmpty())
        co_return buffer->events.takeFirst();
    if (buffer->error)
        throw *buffer->error;
    co_return std::nullopt;
}

void JobEventStream::cancel()
{
    if (!m_buffer->ended)
        finish(std::nullopt);
}

bool JobEventStream::isFinished() const
{
    return m_buffer->ended;
}

void JobEventStream::wake(const std::shared_ptr<Buffer>& buffer)
{
    if (buffer->waiters.isEmpty() || buffer->wakeScheduled)
        return;
    // Resumed from the event loop, never from inside the stream's own
    // handlers: the consumer may well destroy the stream when it wakes.
    // Each waiter in turn takes an event or waits again, behind the others.
    buffer->wakeScheduled = true;
    QTimer::singleShot(0, [buffer] {
        buffer->wakeScheduled = false;
        for (std::coroutine_handle<> waiter : std::exchange(buffer->waiters, {}))
            waiter.resume();
    });
}

void JobEventStream::openConnection()
{
    if (m_buffer->ended)
        return;
    QNetworkRequest request;
    try {
        request = feedRequest(m_client, m_jobID, m_resumePoint, m_inactivityLimit);
    } catch (const ServiceError& error) {
        finish(error);
        return;
    }

    m_parser = SSEParser(maximumLineBytes);
    m_partialLine.clear();
    m_skipLineFeed = false;
    m_answerChecked = false;
    m_received = 0;
    m_reply = m_session->get(request);
    // Without a bound Qt reads ahead of the stream as fast as the feed sends,
    // however much that is.
    m_reply->setReadBufferSize(readBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &JobEventStream::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &JobEventStream::connectionFinished);
}

QNetworkRequest JobEventStream::feedRequest(const ServiceClient& client, const QString& jobID, qint64 resumePoint,
                                            std::chrono::milliseconds inactivityLimit)
{
    QNetworkRequest request = client.makeRequest(RequestPath(QStringLiteral("v1/jobs/")).segment(jobID).text(u"/events"));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Last-Event-ID", QByteArray::number(resumePoint));
    request.setTransferTimeout(int(inactivityLimit.count()));
    return request;
}

bool JobEventStream::checkAnswer()
{
    if (m_answerChecked)
        return true;
    try {
        ServiceClient::check(NetworkExchange::httpStatus(*m_reply), std::nullopt);
    } catch (const ServiceError& error) {
        // An answer of the service is final: it is never retried.
        finish(error);
        return false;
    }
    m_answerChecked = true;
    return true;
}

void JobEventStream::readAvailable()
{
    // An answer that fails its check drops the connection; one that passes
    // leaves this reply in place.
    QNetworkReply* reply = m_reply.data();
    if (!reply || !checkAnswer() || !reply->isOpen())
        return;
    // Qt applies the read buffer's bound from its own thread, a moment after
    // the connection opened: a feed that sends fast enough meanwhile gets
    // past it, and Qt then keeps reading far ahead. Far more than the bound
    // waiting here shows it: the connection is dropped before Qt reads
    // further. (A body Qt decompresses may rightly grow past the bound.)
    if (!reply->isFinished() && NetworkExchange::arrivesUnchanged(*reply)
        && reply->bytesAvailable() > 2 * readBufferBytes) {
        qCDebug(serviceLog, "job %s: %lld bytes read ahead of the stream", qUtf8Printable(m_jobID),
            static_cast<long long>(reply->bytesAvailable()));
        // The events within the bound are taken first: a feed that is only
        // fast (on a busy machine Qt reads ahead of any feed that sends
        // quickly) goes on after the last of them, its attempt counting as
        // progress, while one that makes none is given up as any other.
        const QByteArray bytes = reply->read(readBufferBytes);
        m_received += bytes.size();
        consume(bytes);
        if (m_reply != reply)
            return;
        connectionFailed(lineTooLong());
        return;
    }
    const QByteArray bytes = reply->readAll();
    m_received += bytes.size();
    consume(bytes);
}

void JobEventStream::connectionFinished()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    // An aborted reply (its time limit ran out) is closed and holds nothing.
    if (reply->isOpen() && reply->bytesAvailable() > 0 && NetworkExchange::httpStatus(*reply)) {
        readAvailable();
        if (m_reply != reply)
            return;
    }
    if (const std::optional<QString> failure = NetworkExchange::transportFailure(*reply, m_received)) {
        connectionFailed(*failure);
        return;
    }
    if (!checkAnswer())
        return;
    // The service closed the feed without a terminal event, after a last
    // line that may have had no line end. It may have gone down mid-job: the
    // feed is resumed as a dropped one is.
    if (!m_partialLine.isEmpty() && !handleLine(std::exchange(m_partialLine, {})))
        return;
    attemptFailed(std::nullopt);
}

void JobEventStream::consume(const QByteArray& bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == '\n') {
                start = i + 1;
                continue;
            }
        }
        if (c != '\n' && c != '\r')
            continue;
        m_skipLineFeed = c == '\r';
        if (m_partialLine.size() + (i - start) > maximumLineBytes) {
            connectionFailed(lineTooLong());
            return;
        }
        m_partialLine += bytes.mid(start, i - start);
        start = i + 1;
        if (!handleLine(std::exchange(m_partialLine, {})))
            return;
    }
    // A line that never ends must not grow without limit.
    if (m_partialLine.size() + (bytes.size() - start) > maximumLineBytes) {
        connectionFailed(lineTooLong());
        return;
    }
    m_partialLine += bytes.mid(start);
}

bool JobEventStream::handleLine(const QByteArray& bytes)
{
    // (QString::fromUtf8() passes over the byte order mark a feed may open with.)
    const QString line = QString::fromUtf8(bytes);
    m_parser.feed(line);
    if (m_parser.overflowed()) {
        connectionFailed(lineTooLong());
        return false;
    }
    // Each data line is one whole event: it is dispatched at once rather than
    // at the blank line that ends it in the feed.
    if (!line.startsWith(u"data:"))
        return true;
    const std::optional<SSEMessage> message = m_parser.feed(QString());
    JobEvent event;
    try {
        event = m_decoder.decode<JobEvent>(message->data.toUtf8());
    } catch (const ContractCoding::DecodingError& error) {
        // The reader's text may quote whatever the service sent: it is for
        // developers only.
        qCDebug(serviceLog, "job %s: unreadable event: %s", qUtf8Printable(m_jobID),
                qUtf8Printable(error.description()));
        connectionFailed(unreadableEvent());
        return false;
    }
    // Events the service sends again (it may not honour the resume point)
    // are handed over, but are no progress.
    if (event.seq > m_furthest) {
        m_furthest = event.seq;
        m_failures = 0;
    }
    m_resumePoint = event.seq;
    const bool terminal = isTerminal(event.type);
    m_buffer->events.append(std::move(event));
    wake(m_buffer);
    if (terminal) {
        finish(std::nullopt);
        return false;
    }
    return true;
}

void JobEventStream::connectionFailed(const QString& description)
{
    attemptFailed(ServiceError::unreachable(description));
}

void JobEventStream::attemptFailed(std::optional<ServiceError> last)
{
    dropConnection();
    ++m_failures;
    if (m_failures >= failureLimit) {
        finish(std::move(last));
        return;
    }
    m_pause.start(m_retryPause * m_failures);
}

void JobEventStream::dropConnection()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    // Deleting the reply drops its connection; an explicit abort would make
    // Qt report an answer with an error status as failed twice.
    reply->deleteLater();
}

void JobEventStream::finish(std::optional<ServiceError> error)
{
    m_pause.stop();
    dropConnection();
    m_buffer->ended = true;
    m_buffer->error = std::move(error);
    wake(m_buffer);
}

} // namespace Zozodadi
