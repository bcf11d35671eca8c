#include "App/AppTelemetry.h"

#include "App/ApplicationThread.h"
#include "DazizivTelemetry/PostHogTransport.h"
#include "DazizivTelemetry/Telemetry.h"

namespace Zozodadi::AppTelemetry {

Parts make()
{
    Parts parts;
    parts.settings = std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi"));
    // The standard transport, made here rather than by the facade so that it
    // moves with it: its requests' completions must reach the application's
    // thread, which lives as long as the process.
    parts.transport = std::make_shared<DazizivTelemetry::PostHogTransport>();
    parts.facade = std::make_unique<DazizivTelemetry::Telemetry>(
        DazizivTelemetry::TelemetryConfiguration::bundled(QStringLiteral("zozodadi")), parts.settings,
        parts.transport);
    toApplicationThread({ parts.settings.get(), parts.transport.get(), parts.facade.get() });
    return parts;
}

DazizivTelemetry::Telemetry& shared()
{
    // Never deleted: it must outlive every model and window, and a QObject
    // torn down among the static destructors would outlive the application
    // object it depends on.
    static DazizivTelemetry::Telemetry* const instance = make().facade.release();
    return *instance;
}

} // namespace Zozodadi::AppTelemetry
