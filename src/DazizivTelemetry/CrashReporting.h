#pragma once

#include "DazizivTelemetry/TelemetryConfiguration.h"

#include <QPair>
#include <QString>
#include <optional>

namespace DazizivTelemetry {

// The crash-report half of the module as the facade sees it.
class CrashReporting {
public:
    using Detail = std::optional<QPair<QString, QString>>;

    virtual ~CrashReporting() = default;
    virtual void start(const TelemetryConfiguration& configuration) = 0;
    // Stops reporting and deletes the stored crash data, also when nothing was
    // started in this process.
    virtual void stopAndPurge() = 0;
    // One error-level report named by a full event name, with an optional
    // (key, value) tag.
    virtual void captureFailure(const QString& name, const Detail& detail) = 0;
};

} // namespace DazizivTelemetry
