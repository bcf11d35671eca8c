#include "App/AppUpdates.h"

#include "App/ApplicationThread.h"
#include "DazizivUpdater/AppUpdater.h"

namespace Zozodadi::AppUpdates {

AppUpdater& shared()
{
    // Never deleted, for the reason AppTelemetry::shared() gives.
    static AppUpdater* const instance = [] {
        auto* updater = new AppUpdater(QStringLiteral("zozodadi"));
        // Its engine, made at the start, and the engine's downloads live
        // where the updater lives.
        toApplicationThread({ updater });
        return updater;
    }();
    return *instance;
}

} // namespace Zozodadi::AppUpdates
