#include "Views/Deck/ReporterNeedle.h"

#include "Look/Color.h"
#include "Models/Audio/AudioMeter.h"
#include "Views/Deck/DeckNumbers.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace Zozodadi {

namespace {

constexpr QPointF pivot(151, 220);
constexpr qreal innerRadius = 28, tipRadius = 145;
constexpr qreal lineWidth = 2;
// The shadow: black at 40 %, blurred 1.5, offset 3 right and 2 down.
constexpr QPointF shadowOffset(3, 2);
constexpr qreal shadowBlur = 1.5;
// Below this level the meter reads silence.
constexpr double silenceBelow = -60;

} // namespace

ReporterNeedle::ReporterNeedle(AudioMeter& meter, QWidget* parent, DeckFrameClock* clock)
    : QWidget(parent)
    , m_meter(&meter)
    , m_shown(meter.needle())
    , m_latest(m_shown)
    , m_clock(clock ? clock : new DeckFrameClock(this))
{
    connect(m_clock, &DeckFrameClock::tick, this, &ReporterNeedle::showLatest);
    installDeckAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Nível do áudio"));
    connect(&meter, &AudioMeter::needleChanged, this, &ReporterNeedle::follow);
}

qreal ReporterNeedle::degrees(double needle)
{
    return -45 + 90 * DeckNumbers::unit(needle);
}

QLineF ReporterNeedle::line(double needle)
{
    const qreal radians = degrees(needle) * std::numbers::pi / 180;
    const QPointF direction(std::sin(radians), -std::cos(radians));
    return { pivot + direction * innerRadius, pivot + direction * tipRadius };
}

QString ReporterNeedle::spokenLevel(double decibels)
{
    if (!(decibels >= silenceBelow))
        return QStringLiteral("Silêncio");
    // The meter keeps its level within -100...0; a whole number of decibels
    // toward zero, so -12.7 reads -12.
    return QStringLiteral("%1 decibéis").arg(DeckNumbers::whole(decibels, -100, 0));
}

QString ReporterNeedle::spokenValue() const
{
    const AudioMeter* meter = m_meter.data();
    return spokenLevel(meter ? meter->decibels() : -100);
}

double ReporterNeedle::readingValue() const
{
    // Silence reads as the bottom of the range, as it is spoken.
    const AudioMeter* meter = m_meter.data();
    const double decibels = meter ? meter->decibels() : -100;
    return decibels >= silenceBelow ? double(DeckNumbers::whole(decibels, -100, 0)) : -100;
}

QRegion ReporterNeedle::area(double needle, qreal s)
{
    // The line and its shadow in a few pieces along it: a slanted needle's
    // one box would be mostly the meter's face around it, drawn again at
    // every frame.
    const QLineF drawn = line(needle);
    const qreal reach = lineWidth + 2 * shadowBlur + 1;
    QRegion covered;
    for (int piece = 0; piece < areaPieces; ++piece) {
        const QLineF part(drawn.pointAt(qreal(piece) / areaPieces), drawn.pointAt(qreal(piece + 1) / areaPieces));
        const QRectF bounds = QRectF(part.p1(), part.p2()).normalized();
        const QRectF withShadow
            = (bounds | bounds.translated(shadowOffset)).adjusted(-reach, -reach, reach, reach);
        covered += QRectF(withShadow.topLeft() * s, withShadow.size() * s).toAlignedRect();
    }
    return covered;
}

qreal ReporterNeedle::tipMove(double from, double to)
{
    return QLineF(line(from).p2(), line(to).p2()).length();
}

void ReporterNeedle::follow(double needle)
{
    m_latest = needle;
    // The next tick takes the latest value then.
    if (m_latest != m_shown)
        m_clock->request();
}

void ReporterNeedle::showLatest()
{
    // The clock ticks for the reels and the counter too.
    if (m_latest == m_shown)
        return;
    const qreal s = designScale(this);
    // Small steps add up against what is drawn, never against the last step.
    if (tipMove(m_shown, m_latest) * s * devicePixelRatioF() < leastMove)
        return;
    if (m_shownAreaScale != s) {
        m_shownArea = area(m_shown, s);
        m_shownAreaScale = s;
    }
    const QRegion before = m_shownArea;
    m_shown = m_latest;
    m_shownArea = area(m_shown, s);
    update(before + m_shownArea);
}

void ReporterNeedle::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal s = designScale(this);
    const qreal degreesNow = degrees(m_shown);

    // The shadow is the blurred line, made once per size and drawn turned
    // like the needle: blurring, or stroking a translucent line, at every
    // frame would cost many times the needle itself.
    const qreal perUnit = PaintEffects::deviceScale(painter).height() * s;
    const int margin = int(std::ceil(2 * shadowBlur * perUnit)) + 1;
    const QSize bar = (QSizeF(tipRadius - innerRadius, lineWidth) * perUnit).toSize();
    if (!bar.isEmpty()) {
        const QPixmap shadow = PaintEffects::cached(
            QStringLiteral("zozodadi-needle-shadow:%1x%2").arg(bar.width()).arg(bar.height()), [&] {
                QImage line(bar, QImage::Format_ARGB32_Premultiplied);
                line.fill(Qt::black);
                return PaintEffects::shadowOf(line, QColor(0, 0, 0, 102), shadowBlur * perUnit, margin);
            });
        const qreal reach = margin / perUnit;
        const QRectF along(
            innerRadius - reach, -lineWidth / 2 - reach, tipRadius - innerRadius + 2 * reach, lineWidth + 2 * reach);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        PaintEffects::paintInBands(painter, event->rect(), [&] {
            painter.scale(s, s);
            painter.translate(pivot + shadowOffset);
            // The bar lies along x; the needle's 0° points up.
            painter.rotate(degreesNow - 90);
            PaintEffects::drawDevicePicture(painter, along, shadow);
        });
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(s, s);
    painter.setPen(QPen(Color(0x1C1C18), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line(m_shown));
}

} // namespace Zozodadi
