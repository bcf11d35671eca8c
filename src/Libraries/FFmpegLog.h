#pragma once

namespace Zozodadi::FFmpegLog {

// What the libraries still say: their errors (AV_LOG_ERROR), without their
// headers.
constexpr int level = 16;

// Keeps the FFmpeg libraries to their errors on standard error: their notes
// (an encoder's statistics at the end of a file, a decoder's guesses) mean
// nothing to the user. For the whole process, the media player's decoding
// included. Our own use of the libraries does it when it loads them
// (OnUseLibraries.h); the media player calls it before it opens anything.
void keepToErrors();

} // namespace Zozodadi::FFmpegLog
