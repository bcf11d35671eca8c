#pragma once

namespace Zozodadi::ImageFormats {

// Qt loads every image-format plugin it has (and the libraries behind them)
// the first time any picture is read, whatever its format: at start-up that
// is the menu bar's overflow arrow, read while the main window is built.
// Started right after the application object, this does the loading on a
// worker thread, beside the window being built instead of in its way; a
// reader that comes first waits for it, as it would have loaded the plugins
// itself.
void loadInBackground();

} // namespace Zozodadi::ImageFormats
