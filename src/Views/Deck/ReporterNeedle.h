#pragma once

#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckFrameClock.h"

#include <QLineF>
#include <QPointer>
#include <QWidget>

namespace Zozodadi {

class AudioMeter;

// The needle of the VU meter, drawn over the meter face of the chassis: one
// dark line turning about a pivot below the face, 45° left of vertical at
// rest (needle 0), upright at 0.5, 45° right at 1. It follows the meter's
// needle and repaints only where the needle was and is, on the ticks of the
// deck's frame clock (the meter publishes faster than that) and only when
// the tip has moved a quarter of a device pixel or more since it was last
// drawn, so it always comes to rest within a quarter pixel of the meter's
// last value. It
// takes no clicks; a screen reader reads "Nível do áudio", a level
// indicator, and the level in whole decibels, or "Silêncio" below -60 dB,
// when it asks: the level moves many times a second while the sound plays,
// and told each time it would drown everything else a reader says.
class ReporterNeedle : public QWidget, public SpokenReading {
    Q_OBJECT
public:
    // The shortest time between two frames of the needle.
    static constexpr int frameMs = DeckFrameClock::frameMs;
    // What the tip must have moved, in device pixels, to be drawn again.
    static constexpr qreal leastMove = 0.25;

    // Without a clock the needle keeps one of its own.
    ReporterNeedle(AudioMeter& meter, QWidget* parent = nullptr, DeckFrameClock* clock = nullptr);

    // Degrees from vertical for a needle value; the value is limited to
    // 0...1 (not a number at rest).
    static qreal degrees(double needle);
    // The drawn line from its inner end to its tip, in the frame's design
    // units.
    static QLineF line(double needle);
    // What a screen reader says for a level in dBFS.
    static QString spokenLevel(double decibels);

    // The needle value drawn now (or about to be, its repaint asked).
    double shownNeedle() const { return m_shown; }

    QString spokenValue() const override;
    // The level in whole decibels, as the meter keeps it (-100...0);
    // silence at -100: what the spoken value says, had without its words.
    double readingValue() const;
    // Qt has no level-bar role; the progress bar is the one a desktop
    // screen reader knows as a level (an indicator would read as unknown).
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the needle and its shadow lie for a value, in widget pixels at
    // the design scale `scale`.
    static QRegion area(double needle, qreal scale);
    // The pieces along the needle that area() covers.
    static constexpr int areaPieces = 4;
    void follow(double needle);
    // On a tick: asks for the repaint of the latest value, when it moved far
    // enough.
    void showLatest();
    // How far the tip lies between two needle values, in design units.
    static qreal tipMove(double from, double to);

    QPointer<AudioMeter> m_meter;
    double m_shown = 0;
    double m_latest = 0;
    DeckFrameClock* m_clock;
    // area() of the needle drawn, and the scale it was worked out at: each
    // frame works out only where the needle goes.
    QRegion m_shownArea;
    qreal m_shownAreaScale = 0;
};

} // namespace Zozodadi
