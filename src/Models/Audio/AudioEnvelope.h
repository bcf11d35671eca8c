#pragma once

#include <QList>
#include <QString>
#include <stop_token>

// The loudness of one audio file in windows of about 20 ms, computed once so
// that playback can feed the VU meter with one lookup per tick.
struct AudioEnvelope {
    // The level of silence, and the floor of every level.
    static constexpr double silence = -100;

    // Seconds per level: the window's frame count over the sample rate.
    double interval = 0;
    // dBFS per window in file order, never below -100 and not capped above.
    QList<float> levels;

    // Decodes the whole file once: each window's level is that of its
    // loudest channel (10 log10 of the mean square). Throws AudioFileError:
    // Unreadable or Damaged for a file that does not read as audio,
    // Cancelled once `stop` is requested (checked before every window).
    static AudioEnvelope read(const QString& path, std::stop_token stop = {});

    // The window's frame count at a sample rate: rate × 0.02 rounded, halves
    // away from zero, at least 1.
    static qint64 windowFrames(double sampleRate);
    // The level of the window holding `time`; -100 outside the levels or for
    // a time that is not a finite number.
    double decibels(double time) const;

    bool operator==(const AudioEnvelope&) const = default;
};
