#include "App/AppUpdates.h"

#include "App/ApplicationThread.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"

namespace Zozodadi::AppUpdates {

DazizivUpdater::AppUpdater& shared()
{
    // Never deleted, for the reason AppTelemetry::shared() gives.
    static DazizivUpdater::AppUpdater* const instance = [] {
        // Its feed on the host of the default service: the build writes the
        // same address into the bundle's feed key.
        auto* updater = new DazizivUpdater::AppUpdater(QStringLiteral("zozodadi"), makerHost());
        // Its engine, made at the start, and the engine's downloads live
        // where the updater lives.
        toApplicationThread({ updater });
        return updater;
    }();
    return *instance;
}

} // namespace Zozodadi::AppUpdates
