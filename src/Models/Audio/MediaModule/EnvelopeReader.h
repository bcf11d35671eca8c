#pragma once

#include "Models/Audio/AudioEnvelope.h"
#include "Models/Audio/MediaEntry.h"

#include <QString>
#include <atomic>
#include <vector>

namespace Zozodadi {

// Measures the envelope of a sound from its blocks in sound order. Each
// window's level is that of its loudest channel (10 log10 of the mean
// square); the last window may be shorter, its mean over the frames it
// holds.
class EnvelopeBuilder {
public:
    EnvelopeBuilder(int sampleRate, int channels);

    // The next `frames` frames of each of the builder's channels, one array
    // each.
    void add(const float* const* planes, qint64 frames);
    // The sound ended with the last block added.
    void finish();

    const AudioEnvelope& envelope() const { return m_envelope; }
    // Frames that complete the window being filled.
    qint64 framesToWindowEnd() const { return m_window - m_filled; }

private:
    void store();

    AudioEnvelope m_envelope;
    qint64 m_window = 1;
    std::vector<double> m_sums;
    qint64 m_filled = 0;
};

// Decodes the whole sound at `path` for its envelope. Fails as Unreadable
// when it is no sound or a read or a decode fails anywhere in it, and as
// Cancelled once `cancelled` is set (looked at before every window).
MediaEntry::EnvelopeRead readEnvelope(const QString& path, const std::atomic_bool& cancelled);

} // namespace Zozodadi
