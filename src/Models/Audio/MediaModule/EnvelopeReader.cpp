/*
 * Computes a sound's envelope in one pass for readEnvelope. The decoder yields blocks in order,
 * and readEnvelope cuts each into slices that end at window edges. The builder sums squares per
 * channel until a window fills, then appends its level and starts the next. The cancel flag is
 * polled before each slice, and decoding errors of either kind become Unreadable.
 */
#include "Models/Audio/MediaModule/EnvelopeReader.h"

#include "Models/Audio/MediaModule/AudioDecoder.h"
#include "Models/Audio/MediaModule/AudioFileError.h"

#include <algorithm>
#include <cmath>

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
    if (!(loudest > 1e-10) || !std::isfinite(loudest))
        return float(AudioEnvelope::silence);
    return float(std::max(AudioEnvelope::silence, 10 * std::log10(loudest)));
}

} // namespace

EnvelopeBuilder::EnvelopeBuilder(int sampleRate, int channels)
    : m_window(AudioEnvelope::windowFrames(sampleRate))
    , m_sums(std::size_t(std::max(channels, 1)), 0.0)
{
    m_envelope.interval = double(m_window) / sampleRate;
}

// Levels are appended in order, so the sound must arrive without gaps; a window begun in one call
// is finished by the next.
void EnvelopeBuilder::add(const float* const* planes, qint64 frames)
{
    // Blocks are not window-sized: a window gathers its frames from as many
    // blocks as it spans.
    for (qint64 offset = 0; offset < frames;) {
        const qint64 span = std::min(m_window - m_filled, frames - offset);
        for (std::size_t c = 0; c < m_sums.size(); ++c)
            m_sums[c] += sumOfSquares(planes[c] + offset, span);
        m_filled += span;
        offset += span;
        // store() resets m_filled, so the next frame opens a new window.
        if (m_filled == m_window)
            store();
    }
}

void EnvelopeBuilder::finish()
{
    store();
}

void EnvelopeBuilder::store()
{
    // No levels are added past mostWindows (4,320,000, a day at 50 per second) while decoding goes
    // on, and an empty window adds nothing.
    if (m_filled > 0 && m_envelope.levels.size() < AudioEnvelope::mostWindows)
        m_envelope.levels.append(level(m_sums, m_filled));
    std::fill(m_sums.begin(), m_sums.end(), 0.0);
    m_filled = 0;
}

MediaEntry::EnvelopeRead readEnvelope(const QString& path, const std::atomic_bool& cancelled)
{
    using Failure = MediaEntry::EnvelopeRead::Failure;
    // Checked before the file is opened, so a cancel that is already set costs no decoding.
    if (cancelled)
        return { {}, Failure::Cancelled };
    try {
        AudioDecoder decoder(path);
        const int channels = decoder.channelCount();
        EnvelopeBuilder builder(decoder.sampleRate(), channels);
        std::vector<const float*> planes(static_cast<std::size_t>(channels));
        while (decoder.next()) {
            // A block may span many windows: the flag is looked at before
            // each, so a cancel waits for one window's work at most.
            for (qint64 offset = 0, frames = decoder.frameCount(); offset < frames;) {
                if (cancelled)
                    return { {}, Failure::Cancelled };
                // Slicing at the window end keeps each add() within one window. Example: with
                // window 882 and 300 frames filled, a 1024-frame block goes in as 582 frames, then
                // 442.
                const qint64 span = std::min(builder.framesToWindowEnd(), frames - offset);
                for (int c = 0; c < channels; ++c)
                    planes[std::size_t(c)] = decoder.channel(c) + offset;
                builder.add(planes.data(), span);
                offset += span;
            }
        }
        builder.finish();
        return { builder.envelope(), std::nullopt };
    } catch (const AudioFileError&) {
        // Both kinds, unopenable and damaged, are reported as Unreadable.
        return { {}, Failure::Unreadable };
    }
}

} // namespace Zozodadi
