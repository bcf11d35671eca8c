/*
 * Turns dBFS levels into a smoothed amplitude and a needle position. update clamps the input,
 * converts it to a linear amplitude relative to -14 dBFS, and moves the held amplitude toward it
 * through a one-pole filter whose time constant depends on direction. The VU reading of that
 * amplitude goes to the needle by interpolating the scale table. follow splits one playback step
 * into an update per window, so the filter sees each window's level for its share of wall time.
 */
#include "Models/Audio/AudioMeter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zozodadi {

namespace {

struct Mark {
    double level; // VU dB
    double angle; // degrees
};

// Marks in ascending level order; angles run from -45 to 45 degrees and map to a needle of 0 to 1.
constexpr std::array<Mark, 11> scale { {
    { -40, -45 },
    { -20, -37 },
    { -10, -24 },
    { -7, -15 },
    { -5, -7 },
    { -3, 2 },
    { -1, 12 },
    { 0, 18 },
    { 1, 27 },
    { 3, 38 },
    { 5, 45 },
} };

constexpr double silence = -100;
constexpr double riseSeconds = 0.065;
constexpr double fallSeconds = 0.1;

} // namespace

AudioMeter::AudioMeter(QObject* parent)
    : QObject(parent)
{
}

void AudioMeter::update(double decibels, double elapsed)
{
    setDecibels(std::isfinite(decibels) ? std::clamp(decibels, silence, 0.0) : silence);
    // -14 dBFS gives 1 (0 VU) and -34 dBFS gives 0.1 (-20 VU). Silence gives an exact 0, not
    // 10^-4.3.
    const double target = m_decibels == silence ? 0 : std::pow(10.0, (m_decibels - referenceDecibels) / 20);
    const double step = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, 1.0) : 0;
    const double constant = target > m_amplitude ? riseSeconds : fallSeconds;
    // The exact exponential step for any interval. At 1/60 s rising, 1 - exp(-0.01667/0.065) ≈
    // 0.226 of the gap is closed.
    m_amplitude += (target - m_amplitude) * (1 - std::exp(-step / constant));
    // The 1e-5 floor is -100 dB, the same level as silence.
    const double vu = m_amplitude > 1e-5 ? 20 * std::log10(m_amplitude) : silence;
    setNeedle(position(vu));
}

void AudioMeter::follow(
    const std::function<double(double)>& level, double interval, double from, double to, double elapsed)
{
    const double played = to - from;
    if (!(interval > 0) || !(played > 0) || played > longestPlayedStep) {
        update(level(to), elapsed);
        return;
    }
    // Wall seconds per played second, so each window gets its share of elapsed time.
    const double wall = elapsed / played;
    double at = from;
    while (at < to) {
        double windowEnd = (std::floor(at / interval) + 1) * interval;
        // At a window's edge rounding may give that edge back.
        if (!(windowEnd > at))
            windowEnd += interval;
        const double until = std::min(windowEnd, to);
        // The window holding the step's middle, clear of its edges.
        update(level((at + until) / 2), (until - at) * wall);
        at = until;
    }
}

void AudioMeter::reset()
{
    setDecibels(silence);
    m_amplitude = 0;
    setNeedle(0);
}

double AudioMeter::position(double vu)
{
    if (!std::isfinite(vu) || vu <= scale.front().level)
        return 0;
    for (std::size_t i = 1; i < scale.size(); ++i) {
        const Mark& low = scale[i - 1];
        const Mark& high = scale[i];
        if (high.level >= vu) {
            // For -2 VU, between -3 (2°) and -1 (12°), the angle is 7°, so the needle is (7+45)/90
            // ≈ 0.578.
            const double angle = low.angle + (high.angle - low.angle) * (vu - low.level) / (high.level - low.level);
            return (angle + 45) / 90;
        }
    }
    return 1;
}

void AudioMeter::setDecibels(double decibels)
{
    if (m_decibels == decibels)
        return;
    m_decibels = decibels;
    Q_EMIT decibelsChanged(decibels);
}

void AudioMeter::setNeedle(double needle)
{
    if (m_needle == needle)
        return;
    m_needle = needle;
    Q_EMIT needleChanged(needle);
}

} // namespace Zozodadi
