/*
 * Rolls a value towards its target by the closed-form solution of a critically damped spring. It
 * keeps only position, velocity and target between calls: setTarget() leaves the motion running,
 * and jump() stops it on the target.
 */
#include "Views/Deck/WheelSpring.h"

#include <cmath>
#include <numbers>

namespace Zozodadi {

namespace {

// 2π / 0.34 s is about 18.5 per second.
constexpr double omega = 2 * std::numbers::pi / WheelSpring::response;
constexpr double restDistance = 0.001;
constexpr double restSpeed = 0.01;

} // namespace

WheelSpring::WheelSpring(double position)
    : m_position(position)
    , m_target(position)
{
}

bool WheelSpring::isSettled() const
{
    return m_position == m_target && m_velocity == 0;
}

void WheelSpring::setTarget(double target)
{
    m_target = target;
}

void WheelSpring::jump(double target)
{
    m_target = target;
    m_position = target;
    m_velocity = 0;
}

void WheelSpring::advance(double seconds)
{
    // The negated comparison also turns away a NaN interval.
    if (isSettled() || !(seconds > 0))
        return;
    // x(t) = (x0 + (v0 + ω x0) t) e^(-ω t), x measured from the target.
    const double x0 = m_position - m_target;
    const double b = m_velocity + omega * x0;
    const double decay = std::exp(-omega * seconds);
    const double x = (x0 + b * seconds) * decay;
    // The derivative of x(t): v(t) = (v0 - ω b t) e^(-ω t).
    m_velocity = (m_velocity - omega * b * seconds) * decay;
    m_position = m_target + x;
    // The snap makes isSettled() true, so later calls return at once.
    if (std::abs(x) < restDistance && std::abs(m_velocity) < restSpeed)
        jump(m_target);
}

} // namespace Zozodadi
