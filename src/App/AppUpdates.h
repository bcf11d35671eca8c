#pragma once

namespace DazizivUpdater {
class AppUpdater;
}

// The updater of the process ("zozodadi"). Made on the first call, from
// whichever thread makes it first, exactly once, and handed to the
// application's thread; making it starts nothing.
// It lives until the process ends. The application entry starts it after
// telemetry; the menu command and the settings use this same one.
namespace Zozodadi::AppUpdates {

DazizivUpdater::AppUpdater& shared();

} // namespace Zozodadi::AppUpdates
