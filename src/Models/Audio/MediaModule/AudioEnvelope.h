#pragma once

#include <QList>
#include <QtGlobal>
#include <vector>

namespace Zozodadi {

// The loudness of a sound in windows of about 20 ms, so that playback can
// feed the VU meter with one lookup per tick.
struct AudioEnvelope {
    // The level of silence, and the floor of every level.
    static constexpr double silence = -100;
    // The most windows an envelope holds, a day of sound: the windows past
    // it stay unmeasured, however long a sound says it is.
    static constexpr qint64 mostWindows = qint64(24) * 3600 * 50;

    // Seconds per level: the window's frame count over the sample rate.
    double interval = 0;
    // dBFS per window in sound order, never below -100 and not capped above;
    // not a number for a window not measured (yet).
    QList<float> levels;

    // The window's frame count at a sample rate: rate × 0.02 rounded, halves
    // away from zero, at least 1.
    static qint64 windowFrames(double sampleRate);
    // The level of the window holding `time`; -100 outside the levels, for
    // a window not measured, or for a time that is not a finite number.
    double decibels(double time) const;
};

// Measures the envelope of a sound from its blocks as they are decoded, in
// whatever order of places they come: a seek starts a run elsewhere. Each
// window's level is that of its loudest channel (10 log10 of the mean
// square). A window is measured when its run reaches its end, when the sound
// ends (the last window may be shorter: its mean is over the frames it
// holds) or when a seek breaks the run inside it; a level measured over the
// whole window is kept over one measured over a part of it.
class EnvelopeBuilder {
public:
    EnvelopeBuilder(int sampleRate, int channels);

    // `frames` frames of each of the builder's channels, one array each,
    // starting at frame `start` of the sound.
    void add(const float* const* planes, qint64 frames, qint64 start);
    // The sound ended with the last block added.
    void finish();

    const AudioEnvelope& envelope() const { return m_envelope; }

private:
    void store(bool whole);

    AudioEnvelope m_envelope;
    // Whether each level was measured over its whole window.
    std::vector<bool> m_whole;
    qint64 m_window = 1;
    std::vector<double> m_sums;
    // The window being filled (-1: none), its frames so far, whether they
    // start at its first frame, and the frame the run goes on at.
    qint64 m_filling = -1;
    qint64 m_filled = 0;
    bool m_fromItsStart = false;
    qint64 m_runEnd = 0;
};

} // namespace Zozodadi
