#pragma once

#include <memory>

namespace Zozodadi {

class TokenStore;

// The application itself. run() does, in this order, what must happen
// before any window exists: the application object, the
// delegate that receives notebook files, the bundled fonts, the command-line
// modes (icons, review, preview), the one model of the process, and in a
// normal run the telemetry and the updater; then it declares the main, the
// mission and the settings windows, shows the main window and runs the
// event loop. When the main window's content first shows, its start-up task
// hands the model to the delegate and checks the connection, or takes the
// review's snapshots and quits, or loads the preview's sample into the
// player.
namespace ZozodadiApp {

// The process's exit status.
int run(int argc, char** argv);

// Where a normal run keeps the user's access code: the keyring, or this
// run's memory when the keyring cannot keep it.
std::shared_ptr<TokenStore> userTokens();

} // namespace ZozodadiApp

} // namespace Zozodadi
