#pragma once

namespace Zozodadi::FFmpegLog {

// Keeps the FFmpeg libraries to their errors on standard error: their notes
// (an encoder's statistics at the end of a file, a decoder's guesses) mean
// nothing to the user. For the whole process, the media player's decoding
// included; call it once at start, before any media is opened.
void keepToErrors();

} // namespace Zozodadi::FFmpegLog
