#pragma once

#include "Models/Audio/MediaPlayback.h"

#include <QStringList>

namespace Zozodadi::MediaModule {

// The media module (MediaPlayback.h) is loaded with the first playback, not
// with the program: the sound library and what it brings along would be
// loaded by every start, and the dynamic loader's time for them would delay
// it.

// Where the module is looked for by a program in `executableDir`: "lib"
// beside the program's folder. A program inside an application folder (an
// installed copy, or the build's) loads code from that folder only; any
// other (the tests' programs in the build tree) then looks in the build
// tree's application folder.
QStringList places(const QString& executableDir);

// Whether this process has loaded the module.
bool isLoaded();

// A new playback, the module loaded now if it is not yet; none when it
// cannot be loaded (a broken installation, logged once with the places
// tried).
MediaPlayback::Owner make();

} // namespace Zozodadi::MediaModule
