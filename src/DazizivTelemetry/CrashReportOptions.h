#pragma once

#include "DazizivTelemetry/CrashReportEvent.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace DazizivTelemetry {

// What the crash-report client is started with. The client's only automatic
// collection is its crash handler; every other kind of collection is listed
// so that a caller states it, and the client refuses to start while one of
// them is asked for rather than pretend to honour it. The defaults are those
// of a client that collects everything it can.
struct CrashReportOptions {
    using BeforeSend = std::function<std::optional<CrashReportEvent>(CrashReportEvent)>;

    QString clientKeyAddress; // "https://<key>@<host>/<project>"
    QString environment;
    QString release;

    bool sendPersonalData = true;
    bool memoryIntrospection = true;
    bool crashHandler = true;
    bool sessionTracking = true;
    bool automaticBreadcrumbs = true;
    bool networkBreadcrumbs = true;
    bool failedRequestCapture = true;
    bool performanceTracing = true;
    bool networkTracing = true;
    bool fileTracing = true;
    bool persistenceTracing = true;
    bool methodInterception = true;
    bool hangTracking = true;
    bool systemDiagnostics = true;
    bool systemDiagnosticsPayloads = true;
    bool structuredLogs = true;
    bool metrics = true;
    double tracesSampleRate = 1.0;
    QStringList tracePropagationTargets { QStringLiteral(".*") };
    bool profiling = true;

    int maxBreadcrumbs = 100;
    int maxFeatureFlags = 100;
    qint64 maxAttachmentSize = 20 * 1024 * 1024;
    int shutdownWaitSeconds = 2; // how long close() lets uploads finish

    QPointer<QNetworkAccessManager> session; // carries every upload
    QString cacheDirectory; // crash records and pending uploads
    BeforeSend beforeSend; // sees every event; nothing means drop

    // Scheme, host and port that uploads go to instead of the address's own,
    // for a local ingestion service.
    QUrl uploadOrigin;

    // True when nothing but the crash handler is asked to collect or keep.
    bool collectsOnlyCrashes() const
    {
        const bool anyOtherCollection = sendPersonalData || memoryIntrospection || sessionTracking
            || automaticBreadcrumbs || networkBreadcrumbs || failedRequestCapture || performanceTracing
            || networkTracing || fileTracing || persistenceTracing || methodInterception || hangTracking
            || systemDiagnostics || systemDiagnosticsPayloads || structuredLogs || metrics || profiling;
        // Room for breadcrumbs, feature flags or attachments is a request to
        // keep them, which this client never does.
        const bool anyRoomKept = maxBreadcrumbs > 0 || maxFeatureFlags > 0 || maxAttachmentSize > 0;
        return !anyOtherCollection && !anyRoomKept && tracesSampleRate <= 0.0 && tracePropagationTargets.isEmpty();
    }
};

} // namespace DazizivTelemetry
