#pragma once

#include <QLoggingCategory>

namespace DazizivTelemetry {

// The module's one log category: "studio.daziziv.telemetry.Analytics".
Q_DECLARE_LOGGING_CATEGORY(analyticsLog)

} // namespace DazizivTelemetry
