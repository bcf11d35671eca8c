#pragma once

#include "Models/Audio/MediaPlayback.h"

namespace Zozodadi {

// A playback of the program's own: the sound decoded here and written into a
// connection to the sound server that the playback makes, keeps and ends
// itself. It is what plays once Qt's sound output went away with its server:
// that output never comes back to the process, while this one connects anew
// at every play after a loss, so a server that comes back plays again.
// Nothing of it waits on the sound server: a server gone only ends its
// connection, told as the output lost.
MediaPlayback* makeStreamPlayback();

} // namespace Zozodadi
