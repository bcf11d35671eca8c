#pragma once

#include "DazizivTelemetry/CrashReportEvent.h"
#include "DazizivTelemetry/TelemetryConfiguration.h"

#include <optional>

namespace DazizivTelemetry {

// Decides which crash-report events may leave the machine (crashes and the
// application's own failure events) and strips those of anything that could
// identify the user, the machine's files or the user's data. Stateless and
// safe on any thread.
class DiagnosticSanitizer {
public:
    DiagnosticSanitizer() = delete;

    static std::optional<CrashReportEvent> sanitize(
        CrashReportEvent event, const TelemetryConfiguration& configuration);

private:
    static std::optional<QString> validRelease(const QString& release, const TelemetryConfiguration& configuration);
    static void clean(std::optional<CrashReportStackTrace>& stackTrace);
};

} // namespace DazizivTelemetry
