#include "App/AppTelemetry.h"

#include "DazizivTelemetry/Telemetry.h"

namespace Zozodadi::AppTelemetry {

DazizivTelemetry::Telemetry& shared()
{
    // Never deleted: it must outlive every model and window, and a QObject
    // torn down among the static destructors would outlive the application
    // object it depends on.
    static DazizivTelemetry::Telemetry* const instance
        = new DazizivTelemetry::Telemetry(DazizivTelemetry::TelemetryConfiguration::bundled(QStringLiteral("zozodadi")),
            std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi")));
    return *instance;
}

} // namespace Zozodadi::AppTelemetry
