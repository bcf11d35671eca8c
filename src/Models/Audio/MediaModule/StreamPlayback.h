#pragma once

#include "Models/Audio/MediaPlayback.h"

namespace Zozodadi {

// The module's playback: the sound decoded here with FFmpeg and written into
// a connection to the sound server that the playback makes, keeps and ends
// itself. It decodes in blocks and keeps a fifth of a second written ahead,
// so while it plays its threads wake a few dozen times a second, and its
// position is the server's own clock, fresh at every read. Nothing of it
// waits on the sound server: a server gone only ends its connection, told
// as the output lost, and the next play connects anew, so a server that
// comes back plays again.
MediaPlayback* makeStreamPlayback();

} // namespace Zozodadi
