#include "Views/Deck/ReporterCounter.h"

#include "Look/Color.h"
#include "Look/MotionPreference.h"
#include "Look/Theme.h"
#include "Text/Clock.h"
#include "Views/Deck/CounterReading.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr qreal digitSize = 23;
constexpr QColor digitColour = Color(0xD8D2BB);
// A digit keeps this much of its strength at the top and bottom edges.
constexpr qreal edgeStrength = 0.15;

} // namespace

ReporterCounter::ReporterCounter(MotionPreference& motion, QWidget* parent, DeckFrameClock* clock)
    : QWidget(parent)
    , m_motion(motion)
    , m_frames(clock ? clock : new DeckFrameClock(this))
{
    installDeckAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_frames, &DeckFrameClock::tick, this, [this] {
        if (m_rolling)
            roll();
    });
    // Choosing reduced motion mid-roll lands the wheels at once.
    connect(&m_motion, &MotionPreference::reduceMotionChanged, this, [this](bool reduce) {
        if (reduce && isRolling())
            roll();
    });
}

void ReporterCounter::setTime(double time)
{
    if (m_time == time || (std::isnan(m_time) && std::isnan(time)))
        return;
    // The sound playing moves the position a frame at a time; a jump is
    // what a reader is told of.
    const bool jumped = !(std::abs(time - m_time) < jumpSeconds);
    m_time = time;
    // A counter not on screen has nothing to show rolling: the first reading
    // of a new deck stands at once instead of rolling up from zero.
    const bool animate = !m_motion.reduceMotion() && isVisible();
    bool moved = false;
    for (int place = 0; place < CounterReading::places; ++place) {
        WheelSpring& wheel = m_wheels[std::size_t(place)];
        const double count = CounterReading::position(time, place);
        if (count == wheel.target())
            continue;
        moved = true;
        if (animate) {
            wheel.setTarget(count);
        } else {
            wheel.jump(count);
            update(wheelArea(place));
        }
    }
    if (animate && moved && !m_rolling) {
        m_rolling = true;
        m_clock.start();
        m_frames->request();
    }
    const QString spoken = spokenValue();
    if (spoken != m_spoken && jumped) {
        m_spoken = spoken;
        // The reading is told as the description (SpokenReading).
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
    Q_EMIT timeChanged(time);
}

double ReporterCounter::wheelPosition(int place) const
{
    if (place < 0 || place >= CounterReading::places)
        return 0;
    return m_wheels[std::size_t(place)].position();
}

QString ReporterCounter::spokenValue() const
{
    return Clock::format(m_time);
}

QRect ReporterCounter::wheelArea(int place) const
{
    const qreal s = designScale(this);
    const QRectF window(wheelCentre(place) - wheelWidth / 2, (frameHeight - wheelHeight) / 2, wheelWidth, wheelHeight);
    return QRectF(window.topLeft() * s, window.size() * s).toAlignedRect();
}

void ReporterCounter::roll()
{
    const double elapsed = double(m_clock.nsecsElapsed()) / 1e9;
    m_clock.start();
    const bool reduce = m_motion.reduceMotion();
    bool rolling = false;
    for (int place = 0; place < CounterReading::places; ++place) {
        WheelSpring& wheel = m_wheels[std::size_t(place)];
        if (wheel.isSettled())
            continue;
        const double before = wheel.position();
        if (reduce)
            wheel.jump(wheel.target());
        else
            wheel.advance(elapsed);
        if (wheel.position() != before)
            update(wheelArea(place));
        rolling = rolling || !wheel.isSettled();
    }
    m_rolling = rolling;
    if (rolling)
        m_frames->request();
}

const ReporterCounter::Digits& ReporterCounter::digits()
{
    const qreal size = digitSize * designScale(this);
    if (m_digits.size != size) {
        // Lining figures with a plain zero: a counter, not a listing.
        m_digits.font = Theme::text(size, QFont::Medium);
        const QFontMetricsF metrics(m_digits.font);
        for (int digit = 0; digit < 10; ++digit) {
            m_digits.advances[std::size_t(digit)] = metrics.horizontalAdvance(QString::number(digit));
            QStaticText& text = m_digits.texts[std::size_t(digit)];
            text.setText(QString::number(digit));
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), m_digits.font);
        }
        m_digits.capHeight = metrics.capHeight();
        m_digits.ascent = metrics.ascent();
        m_digits.size = size;
    }
    return m_digits;
}

void ReporterCounter::paintWheel(QPainter& painter, int place, const Digits& digits) const
{
    const QRect window = wheelArea(place);
    const qreal ratio = devicePixelRatioF();
    const qreal s = designScale(this);
    // Drawn into a picture of the window first: the fade at the edges is
    // the digits' own transparency, over whatever lies beneath.
    QImage layer((QSizeF(window.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter wheel(&layer);
        wheel.setRenderHint(QPainter::TextAntialiasing);
        wheel.setFont(digits.font);
        wheel.setPen(digitColour);
        const int radix = CounterReading::radixes[std::size_t(place)];
        const double position = m_wheels[std::size_t(place)].position();
        const double base = std::floor(position);
        for (double count = base - 1; count <= base + 1; ++count) {
            const int digit = CounterReading::digit(count, radix);
            // Centred on the window by the figure's height, moved down by
            // its distance from the wheel's position.
            const qreal centre = window.height() / 2.0 + (count - position) * wheelHeight * s;
            const qreal x = (window.width() - digits.advances[std::size_t(digit)]) / 2;
            // A static text is placed by its top-left corner, the ascent
            // above the baseline.
            wheel.drawStaticText(
                QPointF(x, centre + digits.capHeight / 2 - digits.ascent), digits.texts[std::size_t(digit)]);
        }
        wheel.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, window.height());
        fade.setColorAt(0, QColor(0, 0, 0, qRound(255 * edgeStrength)));
        fade.setColorAt(0.28, Qt::black);
        fade.setColorAt(0.72, Qt::black);
        fade.setColorAt(1, QColor(0, 0, 0, qRound(255 * edgeStrength)));
        wheel.fillRect(QRectF(0, 0, window.width(), window.height()), fade);
    }
    painter.drawImage(window.topLeft(), layer);
}

void ReporterCounter::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (int place = 0; place < CounterReading::places; ++place) {
        if (event->region().intersects(wheelArea(place)))
            paintWheel(painter, place, digits());
    }
}

} // namespace Zozodadi
