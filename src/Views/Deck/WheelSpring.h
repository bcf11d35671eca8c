#pragma once

namespace Zozodadi {

// The roll of one counter wheel towards its count: a critically damped
// spring (no overshoot) of 0.34 s response. A new target keeps the wheel's
// place and speed, so a count that changes while the wheel still rolls
// carries the roll on instead of starting it again. Advanced by the exact
// solution of the spring, so any frame interval gives the same path.
class WheelSpring {
public:
    static constexpr double response = 0.34;

    explicit WheelSpring(double position = 0);

    double position() const { return m_position; }
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    // At rest on the target.
    bool isSettled() const;

    void setTarget(double target);
    // Stands on `target` at once.
    void jump(double target);
    // Moves the wheel on by `seconds`; it comes to rest on the target once
    // it is within a thousandth of a count of it and nearly still.
    void advance(double seconds);

private:
    double m_position;
    double m_target;
    double m_velocity = 0;
};

} // namespace Zozodadi
