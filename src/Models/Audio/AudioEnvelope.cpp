#include "Models/Audio/AudioEnvelope.h"

#include "Models/Audio/AudioDecoder.h"
#include "Models/Audio/AudioFileError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw AudioFileError(AudioFileError::Kind::Cancelled);
}

} // namespace

qint64 AudioEnvelope::windowFrames(double sampleRate)
{
    return std::max<qint64>(1, std::llround(sampleRate * 0.02));
}

AudioEnvelope AudioEnvelope::read(const QString& path, std::stop_token stop)
{
    throwIfStopped(stop);
    AudioDecoder decoder(path);
    const qint64 window = windowFrames(decoder.sampleRate());
    if (window > std::numeric_limits<quint32>::max())
        throw AudioFileError(AudioFileError::Kind::Unreadable);
    const int channels = decoder.channelCount();

    AudioEnvelope envelope;
    envelope.interval = double(window) / decoder.sampleRate();
    envelope.levels.reserve(decoder.announcedFrames() / window + 1);

    // The decoder's blocks are not window-sized: each window gathers its
    // frames from as many blocks as it spans.
    std::vector<double> sums(std::size_t(channels), 0.0);
    qint64 filled = 0;
    while (decoder.next()) {
        const qint64 frames = decoder.frameCount();
        for (qint64 offset = 0; offset < frames;) {
            if (filled == 0)
                throwIfStopped(stop);
            const qint64 span = std::min(window - filled, frames - offset);
            for (int c = 0; c < channels; ++c)
                sums[std::size_t(c)] += sumOfSquares(decoder.channel(c) + offset, span);
            filled += span;
            offset += span;
            if (filled == window) {
                envelope.levels.append(level(sums, filled));
                std::fill(sums.begin(), sums.end(), 0.0);
                filled = 0;
            }
        }
    }
    // The last window may be shorter; its mean is over the frames it holds.
    if (filled > 0)
        envelope.levels.append(level(sums, filled));
    return envelope;
}

double AudioEnvelope::decibels(double time) const
{
    if (!std::isfinite(time) || time < 0 || !(interval > 0))
        return silence;
    const double index = time / interval;
    if (!(index < double(levels.size())))
        return silence;
    return levels[qsizetype(index)];
}
