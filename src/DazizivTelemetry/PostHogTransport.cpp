/*
 * Sends each analytics body as its own POST through a lazily built, stateless network session, and
 * tracks the reply by a random id until it finishes. A reply's outcome is read at once, but the
 * pending set and the completion hook are updated in a queued step on the application object.
 * cancel() empties the set, aborts what is still running and drops the session, so the next send
 * builds a new one.
 */
#include "DazizivTelemetry/PostHogTransport.h"

#include "DazizivTelemetry/EphemeralSession.h"
#include "DazizivTelemetry/TelemetryLog.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace DazizivTelemetry {

namespace {

// A request gives up after this long without data, and after the second
// limit whatever happens.
constexpr int sessionTimeoutMs = 10'000;
constexpr int requestTimeoutMs = 60'000;

} // namespace

QUrl PostHogTransport::defaultHost()
{
    return QUrl(QStringLiteral("https://us.i.posthog.com"));
}

PostHogTransport::PostHogTransport(
    MakeConfiguration makeConfiguration, Completion onCompletion, QUrl host, QObject* parent)
    : QObject(parent)
    , m_makeConfiguration(
          makeConfiguration ? std::move(makeConfiguration) : [] { return std::make_unique<QNetworkAccessManager>(); })
    , m_onCompletion(std::move(onCompletion))
    , m_endpoint(host.resolved(QUrl(QStringLiteral("/batch/"))))
{
}

PostHogTransport::~PostHogTransport() = default;

void PostHogTransport::send(const QByteArray& body)
{
    // Over the limit the body is dropped, not queued.
    if (m_pending.size() >= maxInFlight)
        return;
    if (!m_session) {
        m_session = m_makeConfiguration();
        makeEphemeral(*m_session);
        m_session->setTransferTimeout(sessionTimeoutMs);
    }

    const QUuid id = QUuid::createUuid();
    QNetworkReply* reply = m_session->post(ephemeralJsonRequest(m_endpoint), body);
    m_pending.insert(id, reply);
    // The reply is the timer's context, so a reply deleted first takes its pending abort with it.
    QTimer::singleShot(requestTimeoutMs, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { finish(reply, id); });
}

void PostHogTransport::finish(QNetworkReply* reply, const QUuid& id)
{
    const bool taken = accepted(*reply);
    reply->deleteLater();

    // The pending set and the hook are touched by a later main-thread step,
    // so a burst of completions never runs inside send() or cancel().
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<PostHogTransport>(this), id, taken] {
            if (taken)
                qCDebug(analyticsLog, "Event accepted by ingestion endpoint");
            else
                qCDebug(analyticsLog, "Event delivery did not complete");
            // The transport may be gone by the time this runs; then only the log line remains.
            if (PostHogTransport* transport = self.data())
                transport->handled(id, taken);
        },
        Qt::QueuedConnection);
}

void PostHogTransport::handled(const QUuid& id, bool accepted)
{
    m_pending.remove(id);
    if (m_onCompletion)
        m_onCompletion(accepted);
}

void PostHogTransport::cancel()
{
    const auto pending = std::exchange(m_pending, {});
    for (const QPointer<QNetworkReply>& reply : pending) {
        if (reply)
            reply->abort();
    }
    if (m_session)
        m_session.release()->deleteLater();
}

} // namespace DazizivTelemetry
