#pragma once

#include "DazizivTelemetry/CrashReportEvent.h"
#include "DazizivTelemetry/CrashReporting.h"
#include "DazizivTelemetry/DiagnosticConsentGate.h"
#include "DazizivTelemetry/DiagnosticStorage.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace DazizivTelemetry {

// Drives the crash-report client: starts it with nothing collected but
// crashes, keeps its data in the consented generation's folder, passes every
// event through the consent gate and the sanitizer, and deletes all crash
// data when consent goes away.
class CrashReporter final : public CrashReporting {
public:
    // Called on the client's threads with every event that will be sent.
    using Observer = std::function<void(const CrashReportEvent&)>;

    // `storage` absent: the standard storage of `bundleIdentifier`.
    // `uploadOrigin` sends uploads to another scheme, host and port (a local
    // ingestion service); empty means the address's own.
    explicit CrashReporter(const QString& bundleIdentifier, std::shared_ptr<DiagnosticStorage> storage = {},
        Observer observeSanitizedEvent = {}, QUrl uploadOrigin = {});
    ~CrashReporter() override;

    void start(const TelemetryConfiguration& configuration) override;
    void stopAndPurge() override;
    void captureFailure(const QString& name, const Detail& detail) override;

    // Started, and the crash-report client with it.
    bool isActive() const { return m_active; }

private:
    std::shared_ptr<DiagnosticConsentGate> m_gate;
    std::unique_ptr<QNetworkAccessManager> m_session;
    bool m_active = false;
    std::shared_ptr<DiagnosticStorage> m_storage;
    Observer m_observeSanitizedEvent;
    QUrl m_uploadOrigin;
};

} // namespace DazizivTelemetry
