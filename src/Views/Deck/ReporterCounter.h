#pragma once

#include "Views/Deck/CounterReading.h"
#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckFrameClock.h"
#include "Views/Deck/WheelSpring.h"

#include <QElapsedTimer>
#include <QFont>
#include <QStaticText>
#include <QWidget>
#include <array>

namespace Zozodadi {

class MotionPreference;

// The tape counter: four digit wheels showing a position as minutes and
// seconds (MM SS, no separator), each rolling its digits upward like a
// mechanical counter when its count grows and back when it falls, through
// every count in between, on a critically damped spring of 0.34 s advanced
// on the ticks of the deck's frame clock; only the wheels whose count
// changed move, and each repaints only itself. Under
// reduced motion, or while the counter is not shown, the digits change at
// once. Digits fade toward the top and bottom of their windows. It takes no
// clicks; to a screen reader it is one label (named by its owner) whose
// value and description are the position ("1:15"), read when the reader
// asks, and told when the position jumps (a seek, a skip, a rewind): told
// at every second the sound plays, it would drown everything else a
// reader says.
class ReporterCounter : public QWidget, public SpokenReading {
    Q_OBJECT
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
public:
    // Design units: each wheel's window, the gap between wheels, and the
    // frame the row of wheels is centred in.
    static constexpr qreal wheelWidth = 20, wheelHeight = 32, wheelGap = 4;
    static constexpr qreal frameWidth = 93, frameHeight = 36;
    // A move of the position by this much or more at once is a jump, told
    // to a screen reader.
    static constexpr double jumpSeconds = 1;

    // Design units from the frame's left edge: the middle of a wheel.
    static constexpr qreal wheelCentre(int place)
    {
        const qreal row = CounterReading::places * wheelWidth + (CounterReading::places - 1) * wheelGap;
        return (frameWidth - row) / 2 + place * (wheelWidth + wheelGap) + wheelWidth / 2;
    }

    // Without a clock the counter keeps one of its own.
    explicit ReporterCounter(MotionPreference& motion, QWidget* parent = nullptr, DeckFrameClock* clock = nullptr);

    double time() const { return m_time; }
    void setTime(double time);

    // The count a wheel stands on now, fractional while it rolls.
    double wheelPosition(int place) const;
    bool isRolling() const { return m_rolling; }

    QString spokenValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

Q_SIGNALS:
    void timeChanged(double time);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A wheel's window in widget pixels.
    QRect wheelArea(int place) const;
    void roll();
    // The digits' face at the size drawn, what it measures and the digits
    // laid out: worked out again only when the size changes, not for every
    // frame of a roll (shaping three digits a wheel at every frame was most
    // of the counter's time).
    struct Digits {
        qreal size = 0;
        QFont font;
        std::array<qreal, 10> advances {};
        std::array<QStaticText, 10> texts {};
        qreal capHeight = 0;
        qreal ascent = 0;
    };
    const Digits& digits();
    void paintWheel(QPainter& painter, int place, const Digits& digits) const;

    MotionPreference& m_motion;
    double m_time = 0;
    // The value a screen reader was last told of.
    QString m_spoken;
    std::array<WheelSpring, 4> m_wheels;
    DeckFrameClock* m_frames;
    bool m_rolling = false;
    // Since the wheels last moved.
    QElapsedTimer m_clock;
    Digits m_digits;
};

} // namespace Zozodadi
