#pragma once

#include <QString>

// What the application asks of the desktop's file manager. Both calls are
// best effort: a desktop that cannot do it leaves things as they were, and
// nothing is reported.
namespace Zozodadi::FileManager {

// Shows `path` selected in a file manager window. Without a file manager
// that can be asked for that, opens the folder that holds `path` instead.
void reveal(const QString& path);

// Shows the picture `iconFile` as the icon of `path`, through the file's
// "metadata::custom-icon" attribute; nothing happens where the desktop keeps
// no file metadata. May wait on the desktop's metadata service: call it off
// the main thread.
void setIcon(const QString& path, const QString& iconFile);

} // namespace Zozodadi::FileManager
