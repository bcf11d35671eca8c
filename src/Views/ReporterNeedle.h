#pragma once

#include "Views/DeckAccessibility.h"

#include <QLineF>
#include <QPointer>
#include <QWidget>

class AudioMeter;

namespace Zozodadi {

// The needle of the VU meter, drawn over the meter face of the chassis: one
// dark line turning about a pivot below the face, 45° left of vertical at
// rest (needle 0), upright at 0.5, 45° right at 1. It follows the meter's
// needle as the meter publishes it and repaints only where the needle was
// and is. It takes no clicks; a screen reader reads "Nível do áudio", a
// level indicator, and the level in whole decibels, or "Silêncio" below
// -60 dB, told again whenever that reading changes.
class ReporterNeedle : public QWidget, public SpokenReading {
    Q_OBJECT
public:
    ReporterNeedle(AudioMeter& meter, QWidget* parent = nullptr);

    // Degrees from vertical for a needle value; the value is limited to
    // 0...1 (not a number at rest).
    static qreal degrees(double needle);
    // The drawn line from its inner end to its tip, in the frame's design
    // units.
    static QLineF line(double needle);
    // What a screen reader says for a level in dBFS.
    static QString spokenLevel(double decibels);

    QString spokenValue() const override;
    // Qt has no level-bar role; the progress bar is the one a desktop
    // screen reader knows as a level (an indicator would read as unknown).
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the needle and its shadow lie for a value, in widget pixels.
    QRect area(double needle) const;
    void follow(double needle);

    QPointer<AudioMeter> m_meter;
    double m_shown = 0;
    // The reading a screen reader was last told of.
    QString m_spoken;
};

} // namespace Zozodadi
