#pragma once

#include "DazizivTelemetry/AnalyticsTransport.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>

class QNetworkReply;

namespace DazizivTelemetry {

// Posts analytics batches to the ingestion endpoint: at most ten in flight,
// no cookies, no cache, no retries, nothing kept on disk. Failures only reach
// the debug log and the optional completion hook.
class PostHogTransport : public QObject, public AnalyticsTransport {
    Q_OBJECT

public:
    // Builds the manager of a new HTTP session; the transport then switches
    // off its cookies and cache and sets its time limit.
    using MakeConfiguration = std::function<std::unique_ptr<QNetworkAccessManager>()>;
    using Completion = std::function<void(bool accepted)>;

    static constexpr int maxInFlight = 10;
    static QUrl defaultHost();

    // `makeConfiguration` builds each new HTTP session (a plain manager by
    // default); `host` is the scheme and authority requests go to.
    explicit PostHogTransport(MakeConfiguration makeConfiguration = {}, Completion onCompletion = {},
        QUrl host = defaultHost(), QObject* parent = nullptr);
    ~PostHogTransport() override;

    void send(const QByteArray& body) override;
    void cancel() override;

    int pendingCount() const { return int(m_pending.size()); }
    bool hasSession() const { return m_session != nullptr; }

private:
    void finish(QNetworkReply* reply, const QUuid& id);
    void handled(const QUuid& id, bool accepted);

    MakeConfiguration m_makeConfiguration;
    Completion m_onCompletion;
    QUrl m_endpoint;
    std::unique_ptr<QNetworkAccessManager> m_session;
    QHash<QUuid, QPointer<QNetworkReply>> m_pending;
};

} // namespace DazizivTelemetry
