/*
 * Turns decoded blocks into loudness levels, one per window, and answers lookups by time. add()
 * cuts each block at window edges and sums squares per channel into the window being filled.
 * store() writes a level when a window completes, when a run breaks inside it and at finish(),
 * filling gaps in the level list with NaN. m_runEnd ties consecutive add() calls into one run, and
 * m_whole records which levels covered a full window.
 */
#include "Models/Audio/MediaModule/AudioEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zozodadi {

namespace {

// Sum of the squares of `count` samples; four running sums keep the adds
// independent of each other.
double sumOfSquares(const float* samples, qint64 count)
{
    double a = 0, b = 0, c = 0, d = 0;
    qint64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const double w = samples[i], x = samples[i + 1], y = samples[i + 2], z = samples[i + 3];
        a += w * w;
        b += x * x;
        c += y * y;
        d += z * z;
    }
    for (; i < count; ++i) {
        const double w = samples[i];
        a += w * w;
    }
    return (a + b) + (c + d);
}

float level(const std::vector<double>& sums, qint64 frames)
{
    double loudest = 0;
    for (const double sum : sums)
        loudest = std::max(loudest, sum / double(frames));
    // 1e-10 is the mean square of -100 dB, so anything quieter reads as silence, as do NaN and
    // infinite sums. Example: a full-scale sine has mean square 0.5, about -3.01 dB.
    if (!(loudest > 1e-10) || !std::isfinite(loudest))
        return float(AudioEnvelope::silence);
    return float(std::max(AudioEnvelope::silence, 10 * std::log10(loudest)));
}

} // namespace

qint64 AudioEnvelope::windowFrames(double sampleRate)
{
    // Example: 44100 Hz gives 882 frames, and 48000 Hz gives 960.
    return std::max<qint64>(1, std::llround(sampleRate * 0.02));
}

double AudioEnvelope::decibels(double time) const
{
    if (!std::isfinite(time) || time < 0 || !(interval > 0))
        return silence;
    const double index = time / interval;
    if (!(index < double(levels.size())))
        return silence;
    // The index is truncated: at interval 0.02, time 0.5 gives window 25.
    const float found = levels[qsizetype(index)];
    return std::isnan(found) ? silence : double(found);
}

EnvelopeBuilder::EnvelopeBuilder(int sampleRate, int channels)
    : m_window(AudioEnvelope::windowFrames(sampleRate))
    , m_sums(std::size_t(std::max(channels, 1)), 0.0)
{
    m_envelope.interval = double(m_window) / sampleRate;
}

void EnvelopeBuilder::add(const float* const* planes, qint64 frames, qint64 start)
{
    if (frames <= 0 || start < 0)
        return;
    // Blocks are not window-sized: a window gathers its frames from as many
    // blocks as it spans, while they follow each other.
    if (start != m_runEnd) {
        // A break stores the window in progress as partial, and m_filling -1 makes the next window
        // start fresh.
        store(false);
        m_filling = -1;
    }
    for (qint64 offset = 0; offset < frames;) {
        const qint64 at = start + offset;
        const qint64 window = at / m_window;
        const qint64 within = at % m_window;
        if (window != m_filling) {
            m_filling = window;
            m_filled = 0;
            // Example: with window 882, a block at frame 1000 lands in window 1 at 118, so that
            // window is partial unless an earlier run filled it from its start.
            m_fromItsStart = within == 0;
            std::fill(m_sums.begin(), m_sums.end(), 0.0);
        }
        const qint64 span = std::min(m_window - within, frames - offset);
        for (std::size_t c = 0; c < m_sums.size(); ++c)
            m_sums[c] += sumOfSquares(planes[c] + offset, span);
        m_filled += span;
        offset += span;
        if (within + span == m_window) {
            store(m_fromItsStart);
            m_filling = -1;
        }
    }
    m_runEnd = start + frames;
}

void EnvelopeBuilder::finish()
{
    store(m_fromItsStart);
    m_filling = -1;
}

void EnvelopeBuilder::store(bool whole)
{
    if (m_filling < 0 || m_filled == 0 || m_filling >= AudioEnvelope::mostWindows)
        return;
    const auto index = qsizetype(m_filling);
    if (index >= m_envelope.levels.size()) {
        // Windows skipped by a seek are filled with NaN, which decibels() reads as silence.
        m_envelope.levels.resize(index + 1, std::numeric_limits<float>::quiet_NaN());
        m_whole.resize(std::size_t(index) + 1, false);
    }
    // A partial measurement never overwrites a whole one; a whole one overwrites either kind.
    if (m_whole[std::size_t(index)] && !whole)
        return;
    m_envelope.levels[index] = level(m_sums, m_filled);
    m_whole[std::size_t(index)] = whole;
}

} // namespace Zozodadi
