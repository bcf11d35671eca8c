/*
 * Sizes the envelope's windows and finds the level for a playback time by dividing the time by the
 * window length.
 */
#include "Models/Audio/AudioEnvelope.h"

#include <algorithm>
#include <cmath>

namespace Zozodadi {

qint64 AudioEnvelope::windowFrames(double sampleRate)
{
    return std::max<qint64>(1, std::llround(sampleRate * 0.02));
}

double AudioEnvelope::decibels(double time) const
{
    if (!std::isfinite(time) || time < 0 || !(interval > 0))
        return silence;
    // With 0.02 s windows, 1.234 s gives index 61.7, which reads window 61.
    const double index = time / interval;
    if (!(index < double(levels.size())))
        return silence;
    return double(levels[qsizetype(index)]);
}

} // namespace Zozodadi
