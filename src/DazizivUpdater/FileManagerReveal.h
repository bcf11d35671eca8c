#pragma once

#include <QString>

namespace DazizivUpdater {

// Shows `path` selected in the desktop's file manager (FileManager1 over the
// session bus). Best effort: without a file manager nothing happens.
void revealInFileManager(const QString& path);

} // namespace DazizivUpdater
