#pragma once

#include <QString>
#include <functional>

// What the application asks of the desktop's file manager.
namespace Zozodadi::FileManager {

// Shows `path` selected in a file manager window. Without a file manager
// that takes such a request, or when it refuses it, opens the folder that
// holds `path` with the desktop's default application for folders. When
// that fails too, `failed` is called, at once or later from the event loop
// of the calling thread; it is never called after either way worked.
void reveal(const QString& path, std::function<void()> failed);

// Shows the picture `iconFile` as the icon of `path`, through the file's
// "metadata::custom-icon" attribute; nothing happens where the desktop keeps
// no file metadata. May wait on the desktop's metadata service: call it off
// the main thread.
void setIcon(const QString& path, const QString& iconFile);

} // namespace Zozodadi::FileManager
