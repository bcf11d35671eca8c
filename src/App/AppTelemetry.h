#pragma once

#include <QSettings>
#include <memory>

namespace DazizivTelemetry {
class PostHogTransport;
class Telemetry;
}

// The telemetry facade of the process ("zozodadi"): the bundle's
// configuration, the standard settings, the standard analytics transport and
// the facade's own crash reporter. Made on the first call, from whichever
// thread makes it first, exactly once, and handed to the application's thread
// with its settings and transport; it lives until the process ends. The
// application entry starts it and hands it to the models, which never reach
// for it themselves.
namespace Zozodadi::AppTelemetry {

DazizivTelemetry::Telemetry& shared();

// What shared() is made of, made anew: the facade with the objects it works
// through, all on the application's thread whichever thread calls.
struct Parts {
    std::unique_ptr<DazizivTelemetry::Telemetry> facade;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<DazizivTelemetry::PostHogTransport> transport;
};
Parts make();

} // namespace Zozodadi::AppTelemetry
