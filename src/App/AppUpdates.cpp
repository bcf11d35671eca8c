#include "App/AppUpdates.h"

#include "DazizivUpdater/AppUpdater.h"

namespace Zozodadi::AppUpdates {

AppUpdater& shared()
{
    // Never deleted, for the reason AppTelemetry::shared() gives.
    static AppUpdater* const instance = new AppUpdater(QStringLiteral("zozodadi"));
    return *instance;
}

} // namespace Zozodadi::AppUpdates
