#pragma once

#include <QList>
#include <QtGlobal>

namespace Zozodadi {

// The loudness of a whole sound in windows of about 20 ms, read once as the
// sound loads, so that playback can feed the VU meter with one lookup per
// tick. Read by the media module (EnvelopeReader.h), looked up by the
// program: it lives in the library both link.
struct Q_DECL_EXPORT AudioEnvelope {
    // The level of silence, and the floor of every level.
    static constexpr double silence = -100;
    // The most windows an envelope holds, a day of sound: the windows past
    // it are not measured, however long a sound is.
    static constexpr qint64 mostWindows = qint64(24) * 3600 * 50;

    // Seconds per level: the window's frame count over the sample rate.
    double interval = 0;
    // dBFS per window in sound order, never below -100 and not capped above.
    QList<float> levels;

    // The window's frame count at a sample rate: rate × 0.02 rounded, halves
    // away from zero, at least 1.
    static qint64 windowFrames(double sampleRate);
    // The level of the window holding `time`; -100 outside the levels or for
    // a time that is not a finite number.
    double decibels(double time) const;

    bool operator==(const AudioEnvelope&) const = default;
};

} // namespace Zozodadi
