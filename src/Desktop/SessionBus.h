#pragma once

namespace Zozodadi::SessionBus {

// The first widget the main window builds that takes part in accessibility
// starts Qt's accessibility bridge, which connects to the session bus and
// waits for it on the GUI thread: a connection, its authentication and the
// bus's greeting, several milliseconds of a start. Started right after the
// application object, this makes that connection on a worker thread, while
// the model and the fonts are set up; the bridge then finds it made, or
// waits only for the rest of it. The connection is Qt's shared one, made
// once per process whoever asks first.
void connectInBackground();

} // namespace Zozodadi::SessionBus
