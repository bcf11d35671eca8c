#pragma once

namespace DazizivTelemetry {
class Telemetry;
}

// The telemetry facade of the process ("zozodadi"): the bundle's
// configuration, the standard settings, and the facade's own analytics
// transport and crash reporter. Made on the first call, from whichever thread
// makes it first, exactly once; it lives until the process ends. The
// application entry starts it and hands it to the models, which never reach
// for it themselves.
namespace Zozodadi::AppTelemetry {

DazizivTelemetry::Telemetry& shared();

} // namespace Zozodadi::AppTelemetry
