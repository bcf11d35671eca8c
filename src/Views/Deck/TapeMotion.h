#pragma once

namespace Zozodadi::TapeMotion {

// How far the reels have turned at a point of a production. The model, in
// one arbitrary unit of length: an empty hub has radius 0.04, a full reel
// 0.1, and the tape runs at 0.095 units a second. The square of each reel's
// wound radius changes linearly over the production, the take-up reel
// growing from the hub while the supply reel shrinks to it, and each turns
// at tape speed over its current radius: the take-up reel starts fast and
// slows down, the supply reel the other way round, and at the end both have
// turned the same angle.

// Drawn this far on from its own turn, the take-up reel does not stand in
// the same pose as the supply reel.
inline constexpr double takeUpRest = 135;

// The turn in degrees of the take-up reel (`takeUp`) or the supply reel at
// `time` seconds of a production of `duration` seconds, 0 at the start.
// A time outside 0...duration counts as the nearer end. A duration that is
// not positive, a time that is not finite, or any other input for which the
// formula gives no finite angle (an infinite duration) gives 0.
double degrees(double time, double duration, bool takeUp);

} // namespace Zozodadi::TapeMotion
