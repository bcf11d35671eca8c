#pragma once

#include <QObject>
#include <functional>

namespace Zozodadi {

// The VU model behind the tape deck's needle: fed a level in dBFS at every
// tick, it smooths the amplitude with VU-like ballistics (65 ms rising,
// 100 ms falling, exact for any step) and places the needle on the meter's
// scale, 0 full left to 1 full right. An input of -14 dBFS reads 0 VU.
class AudioMeter : public QObject {
    Q_OBJECT
    Q_PROPERTY(double decibels READ decibels NOTIFY decibelsChanged)
    Q_PROPERTY(double needle READ needle NOTIFY needleChanged)

public:
    static constexpr double referenceDecibels = -14;

    explicit AudioMeter(QObject* parent = nullptr);

    // The last input, clamped to -100...0 dBFS.
    double decibels() const { return m_decibels; }
    double needle() const { return m_needle; }

    // Feeds one level; `elapsed` is the seconds since the previous update,
    // counted as 0...1 s (not a number as 0).
    void update(double decibels, double elapsed = 1.0 / 60);
    // Feeds what a sound played from `from` to `to` seconds, in `elapsed`
    // seconds: each window of `interval` seconds it passed, for its share
    // of the time, so that the needle moves as with an update in every
    // window however far apart the calls come. A step back, a step longer
    // than longestPlayedStep (a jump) or no windows feed the level at `to`
    // alone. `level` gives the level of the window holding a time.
    void follow(const std::function<double(double time)>& level, double interval, double from, double to,
        double elapsed);
    static constexpr double longestPlayedStep = 0.5;

    // To rest: -100 dBFS, amplitude 0, needle 0.
    void reset();

    // The needle position of a VU reading on the meter's scale.
    static double position(double vu);

Q_SIGNALS:
    void decibelsChanged(double decibels);
    void needleChanged(double needle);

private:
    void setDecibels(double decibels);
    void setNeedle(double needle);

    double m_decibels = -100;
    double m_needle = 0;
    // Smoothed linear amplitude relative to the reference level (1 = 0 VU).
    double m_amplitude = 0;
};

} // namespace Zozodadi
