/*
 * Opens the file for reading and hands it to open(), or hands none when it cannot be opened, so
 * the open fails.
 */
#include "Models/Audio/SoundPlayer.h"

#include <QFile>

namespace Zozodadi {

void SoundPlayer::openFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        file.reset();
    open(std::move(file), path);
}

} // namespace Zozodadi
