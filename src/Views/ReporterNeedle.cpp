/*
 * Draws the meter's needle and voices its level. A needle value becomes an angle and then a line
 * between two radii from a fixed pivot, in design units. Each time the meter publishes a new
 * value, follow() repaints the union of the old and new areas, shadow included. Painting draws
 * three widening shadow strokes, then the line itself.
 */
#include "Views/ReporterNeedle.h"

#include "Models/AudioMeter.h"
#include "Support/Color.h"
#include "Views/DeckNumbers.h"
#include "Views/ReporterCanvas.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace Zozodadi {

namespace {

// Pivot and radii in the face's design units.
constexpr QPointF pivot(151, 220);
constexpr qreal innerRadius = 28, tipRadius = 145;
constexpr qreal lineWidth = 2;
// The shadow: black at 40 %, blurred 1.5, offset 3 right and 2 down.
constexpr QPointF shadowOffset(3, 2);
constexpr qreal shadowBlur = 1.5;
// Below this level the meter reads silence.
constexpr double silenceBelow = -60;

} // namespace

ReporterNeedle::ReporterNeedle(AudioMeter& meter, QWidget* parent)
    : QWidget(parent)
    , m_meter(&meter)
    , m_shown(meter.needle())
{
    installDeckAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Nível do áudio"));
    connect(&meter, &AudioMeter::needleChanged, this, &ReporterNeedle::follow);
}

qreal ReporterNeedle::degrees(double needle)
{
    // 0 gives -45°, 0.5 gives 0° (upright) and 0.25 gives -22.5°.
    return -45 + 90 * DeckNumbers::unit(needle);
}

QLineF ReporterNeedle::line(double needle)
{
    const qreal radians = degrees(needle) * std::numbers::pi / 180;
    // The angle is measured clockwise from vertical, and y grows downward: at 0° the direction is
    // (0, -1), and the line runs from (151, 192) up to (151, 75).
    const QPointF direction(std::sin(radians), -std::cos(radians));
    return { pivot + direction * innerRadius, pivot + direction * tipRadius };
}

QString ReporterNeedle::spokenLevel(double decibels)
{
    // Written as a negation so that a level that is not a number also reads as silence.
    if (!(decibels >= silenceBelow))
        return QStringLiteral("Silêncio");
    // The meter keeps its level within -100...0; a whole number of decibels
    // toward zero, so -12.7 reads -12.
    return QStringLiteral("%1 decibéis").arg(DeckNumbers::whole(decibels, -100, 0));
}

QString ReporterNeedle::spokenValue() const
{
    const AudioMeter* meter = m_meter.data();
    // Once the meter is gone, the reading is silence.
    return spokenLevel(meter ? meter->decibels() : -100);
}

QRect ReporterNeedle::area(double needle) const
{
    const QLineF drawn = line(needle);
    const QRectF bounds = QRectF(drawn.p1(), drawn.p2()).normalized();
    // Covers half the widest stroke with room to spare, plus one more unit.
    const qreal reach = lineWidth + 2 * shadowBlur + 1;
    const QRectF withShadow = (bounds | bounds.translated(shadowOffset)).adjusted(-reach, -reach, reach, reach);
    const qreal s = designScale(this);
    // Rounded outward, so that a pixel the needle only partly covers is still repainted.
    return QRectF(withShadow.topLeft() * s, withShadow.size() * s).toAlignedRect();
}

void ReporterNeedle::follow(double needle)
{
    // The old area has to be measured before m_shown changes, or the old needle would stay on
    // screen.
    const QRect before = area(m_shown);
    m_shown = needle;
    update(before | area(needle));
}

void ReporterNeedle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(designScale(this), designScale(this));
    const QLineF drawn = line(m_shown);
    // A soft shadow from a few widening strokes, fainter as they widen: a
    // blur of one line without an image to blur.
    const struct {
        qreal width;
        qreal alpha;
    } strokes[] = { { lineWidth + 2 * shadowBlur, 0.08 }, { lineWidth + shadowBlur, 0.12 }, { lineWidth, 0.22 } };
    for (const auto& stroke : strokes) {
        // Round caps soften the shadow's ends; the line itself uses flat caps.
        painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * stroke.alpha)), stroke.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(drawn.translated(shadowOffset));
    }
    painter.setPen(QPen(Color(0x1C1C18), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(drawn);
}

} // namespace Zozodadi
