#pragma once

#include "Models/Audio/MediaEntry.h"

namespace Zozodadi::AacWriter {

// Encodes the mono `samples` at `rate` as AAC at `bitRate` into an MPEG-4
// audio file made anew at `path` (MediaEntry::writeAac).
std::optional<MediaEntry::WriteFailure> write(
    const QString& path, const std::vector<float>& samples, int rate, int bitRate);

} // namespace Zozodadi::AacWriter
