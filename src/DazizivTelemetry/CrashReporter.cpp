/*
 * Connects the facade's crash-reporting calls to CrashReportClient. start asks the storage for the
 * consented folder, opens a private network manager and a fresh consent gate, and starts the
 * client with every collection switched off and a hook that checks the gate, sanitizes the event
 * and shows it to the observer. captureFailure feeds named failures into the same path.
 * stopAndPurge closes the gate first, then aborts uploads, closes the client and revokes the
 * storage.
 */
#include "DazizivTelemetry/CrashReporter.h"

#include "DazizivTelemetry/CrashReportClient.h"
#include "DazizivTelemetry/DiagnosticSanitizer.h"
#include "DazizivTelemetry/EphemeralSession.h"

#include <QNetworkReply>

namespace DazizivTelemetry {

// The first gate is closed, so no event passes before start opens a new one; without a storage the
// bundle's standard one is used.
CrashReporter::CrashReporter(const QString& bundleIdentifier, std::shared_ptr<DiagnosticStorage> storage,
    Observer observeSanitizedEvent, QUrl uploadOrigin)
    : m_gate(std::make_shared<DiagnosticConsentGate>())
    , m_storage(storage ? std::move(storage) : std::make_shared<DiagnosticStorage>(bundleIdentifier))
    , m_observeSanitizedEvent(std::move(observeSanitizedEvent))
    , m_uploadOrigin(std::move(uploadOrigin))
{
}

CrashReporter::~CrashReporter()
{
    // Leaves the stored data alone: only a withdrawn consent deletes it.
    m_gate->setEnabled(false);
    if (m_active)
        CrashReportClient::close();
}

void CrashReporter::start(const TelemetryConfiguration& configuration)
{
    // Unavailable diagnostics or a run already active leave everything as it was.
    if (!configuration.diagnosticsAvailable() || m_active)
        return;
    // No folder means no consented generation to write into, so nothing starts.
    const std::optional<QString> folder = m_storage->directoryForConsentedRun();
    if (!folder)
        return;

    m_session = std::make_unique<QNetworkAccessManager>();
    makeEphemeral(*m_session);

    // A fresh gate per start: a hook left from an earlier start keeps that start's gate, which
    // stop or a failed start closed.
    m_gate = std::make_shared<DiagnosticConsentGate>();
    m_gate->setEnabled(true);
    m_active = true;

    // The hook holds this start's gate, a copy of the configuration and the
    // observer, never the reporter: it runs on the client's threads.
    CrashReportOptions::BeforeSend hook = [gate = m_gate, configuration, observer = m_observeSanitizedEvent](
                                              CrashReportEvent event) -> std::optional<CrashReportEvent> {
        if (!gate->enabled())
            return std::nullopt;
        std::optional<CrashReportEvent> sanitized = DiagnosticSanitizer::sanitize(std::move(event), configuration);
        if (sanitized && observer)
            observer(*sanitized);
        return sanitized;
    };

    // Every collection flag and limit is set off or to zero because collectsOnlyCrashes refuses
    // the start otherwise; an absent DSN becomes an empty address, which also fails the start.
    const bool started = CrashReportClient::start([&](CrashReportOptions& options) {
        options.clientKeyAddress = configuration.crashReportDSN.value_or(QString());
        options.environment = configuration.environment;
        options.release = configuration.releaseName();
        options.sendPersonalData = false;
        options.memoryIntrospection = false;
        options.crashHandler = true;
        options.sessionTracking = false;
        options.automaticBreadcrumbs = false;
        options.networkBreadcrumbs = false;
        options.failedRequestCapture = false;
        options.performanceTracing = false;
        options.networkTracing = false;
        options.fileTracing = false;
        options.persistenceTracing = false;
        options.methodInterception = false;
        options.hangTracking = false;
        options.systemDiagnostics = false;
        options.systemDiagnosticsPayloads = false;
        options.structuredLogs = false;
        options.metrics = false;
        options.tracesSampleRate = 0.0;
        options.tracePropagationTargets.clear();
        options.profiling = false;
        options.maxBreadcrumbs = 0;
        options.maxFeatureFlags = 0;
        options.maxAttachmentSize = 0;
        // No grace period: close schedules the abort of open uploads at zero delay.
        options.shutdownWaitSeconds = 0;
        // The client holds only a guarded pointer; the manager stays owned here.
        options.session = m_session.get();
        options.cacheDirectory = *folder;
        options.beforeSend = hook;
        options.uploadOrigin = m_uploadOrigin;
    });
    if (started)
        return;
    // The client refused (another start holds it, or its handler could not
    // be installed): nothing runs, and the reporter says so.
    m_gate->setEnabled(false);
    m_active = false;
    m_session.reset();
}

void CrashReporter::stopAndPurge()
{
    // Closed first: an event already on its way through the hook is dropped.
    m_gate->setEnabled(false);
    if (m_session) {
        // Replies are children of their manager, so this aborts every upload it carries before the
        // manager is handed to deleteLater.
        for (QNetworkReply* reply : m_session->findChildren<QNetworkReply*>())
            reply->abort();
        m_session.release()->deleteLater();
    }
    if (m_active)
        CrashReportClient::close();
    m_active = false;
    // Runs even when nothing was started in this process.
    m_storage->revoke();
}

void CrashReporter::captureFailure(const QString& name, const Detail& detail)
{
    if (!m_active || !m_gate->enabled())
        return;
    CrashReportEvent event;
    event.level = CrashReportEvent::Level::Error;
    // The name becomes the message; the sanitizer keeps this event only when the name begins with
    // the app name and an underscore and the tag passes its checks, and the hook drops it
    // otherwise.
    event.message = name;
    if (detail)
        event.tags = QMap<QString, QString> { { detail->first, detail->second } };
    CrashReportClient::capture(std::move(event));
}

} // namespace DazizivTelemetry
