/*
 * Defines the module's logging category that the header declares.
 */
#include "DazizivTelemetry/TelemetryLog.h"

namespace DazizivTelemetry {

Q_LOGGING_CATEGORY(analyticsLog, "studio.daziziv.telemetry.Analytics")

} // namespace DazizivTelemetry
