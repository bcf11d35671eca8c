#pragma once

#include "Models/Audio/MediaEntry.h"
#include "Models/Audio/SoundPlayer.h"

#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace Zozodadi::MediaModule {

// The media module (MediaEntry.h) holds everything that decodes, plays or
// writes sound, linked with FFmpeg and the sound library as any library is,
// and is loaded with the first use of one of them, not with the program:
// those libraries bring about a hundred more, and a start that loaded them
// all took markedly longer to show its window, for sound most starts never
// play. A library the module needs that is missing is found as the module
// loads, which then fails whole (logged once, with the places tried and the
// loader's reason): its players are never made and every use is refused,
// instead of the process ending mid-session.

// Where the module is looked for by a program in `executableDir`: "lib"
// beside the program's folder. A program inside an application folder (an
// installed copy, or the build's) loads code from that folder only; any
// other (the tests' programs in the build tree) then looks in the build
// tree's application folder.
QStringList places(const QString& executableDir);

// Whether this process has loaded the module.
bool isLoaded();

// A new sound player of the module's, the module loaded now if it is not
// yet; none when it cannot be loaded.
std::unique_ptr<SoundPlayer> makePlayer();
// makePlayer(), for the engine.
SoundPlayerFactory playerFactory();

// The module's writeAac; without the module, the failure says so.
std::optional<MediaEntry::WriteFailure> writeAac(
    const QString& path, const std::vector<float>& samples, int rate, int bitRate);

// The module's readEnvelope; without the module, the failure says so. Blocks
// the calling thread for as long as the decoding takes: for a worker.
MediaEntry::EnvelopeRead readEnvelope(const QString& path, const std::atomic_bool& cancelled);

// Whether a sound server answers within `limit`, found as the module's
// players find one; false without the module. Blocks the calling thread: for
// a check made before anything plays, such as a test's.
bool serverAnswers(std::chrono::milliseconds limit);

} // namespace Zozodadi::MediaModule
