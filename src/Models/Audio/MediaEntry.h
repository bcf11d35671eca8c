#pragma once

#include "Models/Audio/AudioEnvelope.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

namespace Zozodadi {

class SoundPlayer;

// What the media module (MediaModule.h) gives the program: every call that
// needs FFmpeg or the sound library, found through one entry point, so that
// the program links nothing of the module and their libraries load with it.
struct MediaEntry {
    // Why an AAC file could not be written: the step that failed, and the
    // library's error (a negative errno value or one of its own codes; 0 for
    // none) with its own words for the log.
    struct WriteFailure {
        QString step;
        int code = 0;
        QString libraryText;
    };

    // The envelope of a whole sound, or why there is none.
    struct EnvelopeRead {
        enum class Failure {
            Unreadable, // no sound, or a sound that does not decode to its end
            Cancelled,
            NoModule, // the module could not be loaded
        };
        AudioEnvelope envelope;
        std::optional<Failure> failure;
    };

    // A new sound player, owned by the caller.
    SoundPlayer* (*makePlayer)();
    // Encodes the mono `samples` at `rate` as AAC at `bitRate` into an
    // MPEG-4 audio file made anew at `path`; none when it was written.
    std::optional<WriteFailure> (*writeAac)(
        const QString& path, const std::vector<float>& samples, int rate, int bitRate);
    // Whether a sound server answers within `limit`.
    bool (*serverAnswers)(std::chrono::milliseconds limit);
    // Decodes the whole file at `path` for its envelope, on the calling
    // thread, until it ends or `cancelled` is set.
    EnvelopeRead (*readEnvelope)(const QString& path, const std::atomic_bool& cancelled);
};

// The module's entry point, found by this name.
using MediaEntryPoint = const MediaEntry* (*)();
inline constexpr char mediaEntryName[] = "zozodadi_media_entry";

} // namespace Zozodadi
