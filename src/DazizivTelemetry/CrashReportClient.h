#pragma once

#include "DazizivTelemetry/CrashReportEvent.h"
#include "DazizivTelemetry/CrashReportOptions.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace DazizivTelemetry {

// The process's crash-report client: start with options, capture an event,
// close, and a before-send hook that sees every event before it is sent.
// A crash writes a record into the cache folder; the next start turns each
// record into a fatal event and uploads it as JSON to the endpoint derived
// from the client key address. The hook runs on the client's worker threads;
// everything else is called on the main thread.
class CrashReportClient {
public:
    CrashReportClient() = delete;

    // Fills fresh options through `configure` and starts; false (and nothing
    // started) while running already, when the options ask for collection
    // this client does not do, or when the address or folder is unusable.
    static bool start(const std::function<void(CrashReportOptions&)>& configure);
    // Hands an event to the hook and, when it comes back, uploads it.
    // Returns the event's identifier; empty when the client is not running.
    static QString capture(CrashReportEvent event);
    // Stops capturing and sending; uploads get the shutdown wait to finish.
    static void close();

    static bool isRunning();
    // The options the running client was started with.
    static std::optional<CrashReportOptions> options();

    // POST address of the events for a client key address: the project
    // number as the last path segment becomes ".../api/<project>/events/".
    static QUrl uploadEndpoint(const QString& clientKeyAddress, const QUrl& origin = {});
};

} // namespace DazizivTelemetry
