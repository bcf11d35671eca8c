/*
 * Turns a point of a production into a reel angle by integrating tape speed over each reel's wound
 * radius.
 */
#include "Views/Deck/TapeMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zozodadi::TapeMotion {

namespace {

constexpr double hub = 0.04;
constexpr double full = 0.1;
// Twice the tape speed: the formula's speed factor.
constexpr double speedFactor = 0.19;

} // namespace

double degrees(double time, double duration, bool takeUp)
{
    if (!(duration > 0) || !std::isfinite(time))
        return 0;
    const double t = std::min(std::max(time, 0.0), duration);
    // The squared radius changes by k each second; at t = duration both radii have moved 0.06
    // (take-up 0.04 to 0.1, supply 0.1 to 0.04), so the angles meet.
    const double k = (full * full - hub * hub) / duration;
    const double g = speedFactor / k;
    const double radians
        = takeUp ? g * (std::sqrt(hub * hub + k * t) - hub) : g * (full - std::sqrt(full * full - k * t));
    const double result = radians * 180 / std::numbers::pi;
    return std::isfinite(result) ? result : 0;
}

} // namespace Zozodadi::TapeMotion
