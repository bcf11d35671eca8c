#include "Services/NetworkExchange.h"

#include "Services/AnswerLimits.h"
#include "Services/ServiceError.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace Zozodadi {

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

// Makes the memory of a large body ready on a thread of its own, ahead of
// the bytes the GUI thread copies into it: memory touched for the first time
// costs the thread that touches it a fault for each page. For a body of a
// hundred megabytes that is nearly half of what the GUI thread does for it,
// and its longest stand-still while the body arrives about doubles without
// this (from about 10 to about 20 ms on a quiet machine; on a busy one the
// machine's own delays hide the difference). Asked of the system a slice
// at a time; stopped, and waited for, before the memory may move or go.
// Where the system cannot do it, the copying thread takes the faults as
// before.
class PagesAhead {
public:
    PagesAhead(char* begin, qint64 length)
    {
#ifdef MADV_POPULATE_WRITE
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        const quintptr first = (quintptr(begin) + page - 1) & ~(page - 1);
        const quintptr end = (quintptr(begin) + quintptr(length)) & ~(page - 1);
        if (end <= first)
            return;
        m_thread = std::jthread([first, end](std::stop_token stop) {
            constexpr quintptr slice = 2 * 1024 * 1024;
            for (quintptr at = first; at < end && !stop.stop_requested(); at += slice) {
                if (madvise(reinterpret_cast<void*>(at), std::min(slice, end - at), MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
#else
        Q_UNUSED(begin);
        Q_UNUSED(length);
#endif
    }

private:
    std::jthread m_thread;
};

// Bodies at least this long announced get their memory made ready ahead.
constexpr qint64 pagesAheadFrom = 4 * 1024 * 1024;

// Takes a reply's body as it arrives, up to a cap, so that no body piles up
// in memory whatever its size: past the cap, or as soon as the length it
// announces is past it, nothing more is read and the reader gives up. What
// the reply holds is read straight into the body, once, however it arrived.
class BodyReader {
public:
    explicit BodyReader(qint64 maximumBytes)
        : m_maximumBytes(maximumBytes)
    {
    }

    bool tooLarge() const { return m_tooLarge; }
    QByteArray takeBody()
    {
        m_ahead.reset();
        return std::exchange(m_body, {});
    }

    // False once the body is past its cap.
    bool take(QNetworkReply& reply)
    {
        if (m_tooLarge)
            return false;
        const qint64 cap = httpStatus(reply).value_or(0) >= 400 ? AnswerLimits::refusal : m_maximumBytes;
        const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > cap)
            return giveUp();
        // A reply aborted by its silence limit or a cancellation is closed:
        // it holds nothing.
        const qint64 available = reply.isOpen() ? reply.bytesAvailable() : 0;
        if (available <= 0)
            return true;
        // The whole body in one allocation when its length is known; else
        // the body grows as it arrives, by doubling.
        if (announced.isValid() && m_body.capacity() < announced.toLongLong()) {
            m_ahead.reset();
            m_body.reserve(announced.toLongLong());
            if (announced.toLongLong() >= pagesAheadFrom)
                m_ahead.emplace(m_body.data(), m_body.capacity());
        }
        const qsizetype had = m_body.size();
        const qint64 wanted = std::min(available, cap + 1 - had);
        // Past what was announced, the body moves as it grows.
        if (had + wanted > m_body.capacity())
            m_ahead.reset();
        m_body.resize(had + wanted);
        const qint64 read = reply.read(m_body.data() + had, wanted);
        m_body.resize(had + std::max<qint64>(read, 0));
        if (m_body.size() > cap)
            return giveUp();
        return true;
    }

private:
    bool giveUp()
    {
        m_tooLarge = true;
        m_ahead.reset();
        m_body = QByteArray();
        return false;
    }

    const qint64 m_maximumBytes;
    QByteArray m_body;
    // Declared after the body: stopped before the body goes.
    std::optional<PagesAhead> m_ahead;
    bool m_tooLarge = false;
};

// Tells, once, that the following of a reply is over (follow()).
class Follower : public QObject {
    Q_OBJECT

public:
    Follower(QNetworkReply& reply, Reader read, bool readHeaders, std::optional<TotalLimit> totalLimit)
        : m_reply(reply)
        , m_read(std::move(read))
        , m_totalLimit(totalLimit)
    {
        if (readHeaders)
            connect(&reply, &QNetworkReply::metaDataChanged, this, &Follower::take);
        connect(&reply, &QNetworkReply::readyRead, this, &Follower::take);
        connect(&reply, &QNetworkReply::finished, this, [this] { end(Ending::finished); });
        if (totalLimit) {
            // The bytes moved only ever push the limit further: it is
            // looked at when it would have passed, and put off by what came
            // meanwhile.
            connect(&reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) { m_sent = sent; });
            connect(&reply, &QNetworkReply::downloadProgress, this,
                    [this](qint64 received, qint64) { m_received = received; });
            m_limit.setSingleShot(true);
            m_limit.setTimerType(Qt::PreciseTimer);
            connect(&m_limit, &QTimer::timeout, this, &Follower::lookAtLimit);
            m_since.start();
            m_limit.start(totalLimit->base);
        }
    }

    Ending ending() const { return m_ending; }

Q_SIGNALS:
    void over();

private:
    void take()
    {
        if (!m_over && !m_read(m_reply))
            end(Ending::gaveUp);
    }

    void lookAtLimit()
    {
        const qint64 left = m_totalLimit->after(m_sent + m_received).count() - m_since.elapsed();
        if (left <= 0)
            end(Ending::outlasted);
        else
            m_limit.start(std::chrono::milliseconds(left));
    }

    void end(Ending ending)
    {
        if (m_over)
            return;
        m_over = true;
        m_ending = ending;
        m_limit.stop();
        disconnect(&m_reply, nullptr, this, nullptr);
        // The awaiting call resumes from the event loop (a signal's awaiter
        // is queued), never from inside a signal of the reply.
        Q_EMIT over();
    }

    QNetworkReply& m_reply;
    const Reader m_read;
    const std::optional<TotalLimit> m_totalLimit;
    QElapsedTimer m_since;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    QTimer m_limit;
    bool m_over = false;
    Ending m_ending = Ending::finished;
};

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
    reply->setReadBufferSize(readBufferBytes);
    if (cancellation)
        cancellation->watch(reply.get());
    return reply;
}

std::chrono::milliseconds TotalLimit::after(qint64 bytes) const
{
    return base + std::chrono::milliseconds(bytes * 1000 / std::max<qint64>(bytesPerSecond, 1));
}

QCoro::Task<Ending> follow(QNetworkReply& reply, Reader read, bool readHeaders,
                           std::optional<TotalLimit> totalLimit)
{
    Follower follower(reply, std::move(read), readHeaders, totalLimit);
    co_await qCoro(&follower, &Follower::over);
    co_return follower.ending();
}

QCoro::Task<Result> perform(QNetworkAccessManager& session, QByteArray method, QNetworkRequest request,
                            std::optional<QByteArray> body, Cancellation cancellation, qint64 maximumBytes,
                            TotalLimit totalLimit)
{
    ReplyPointer reply = start(session, method, request, body, cancellation);
    BodyReader reader(maximumBytes);
    // Named: g++ 12 can destroy a class temporary built inside a co_await
    // expression twice.
    Reader read = [&reader](QNetworkReply& replied) { return reader.take(replied); };
    const std::optional<TotalLimit> limit = totalLimit;
    const Ending ending = co_await follow(*reply, std::move(read), true, limit);
    throwIfCancelled(cancellation);
    Result result;
    if (ending == Ending::outlasted) {
        result.transportError = tookTooLong();
        co_return result;
    }
    // What is left of a finished reply.
    if (ending == Ending::finished)
        reader.take(*reply);
    if (reader.tooLarge()) {
        // Past the cap the answer is known to have begun: its status stands.
        result.tooLarge = true;
        result.status = httpStatus(*reply);
        co_return result;
    }
    result.body = reader.takeBody();
    result.transportError = transportFailure(*reply, result.body.size());
    if (!result.transportError)
        result.status = httpStatus(*reply);
    co_return result;
}

QString tookTooLong()
{
    return QStringLiteral("O serviço demorou demais para atender o pedido.");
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
        return QStringLiteral("O serviço redirecionou o pedido vezes demais.");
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

} // namespace Zozodadi

#include "NetworkExchange.moc"
