#include "Views/Deck/ReporterVolumeKnob.h"

#include "Views/Deck/DeckNumbers.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterKnobFace.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

// The drop shadow, design units.
constexpr qreal shadowRadius = 3, shadowDrop = 3;
// Room around the knob for its shadow, design units.
constexpr qreal margin = 2 * shadowRadius + shadowDrop;
// How far the focus edge stands out of the face, design units: its line.
constexpr qreal focusOutset = FocusEdge::lineWidth;

// The knob's shadow at a device size: the blurred disc, already dropped.
QImage renderShadow(QSize device, qreal perUnit)
{
    QImage disc(device, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(device)));
    }
    const int reach = int(std::ceil(margin * perUnit));
    const QImage shadow = PaintEffects::shadowOf(disc, QColor(0, 0, 0, 166), shadowRadius * perUnit, reach);
    QImage dropped(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    dropped.fill(Qt::transparent);
    QPainter painter(&dropped);
    painter.drawImage(QPointF(0, shadowDrop * perUnit), shadow);
    return dropped;
}

} // namespace

ReporterVolumeKnob::ReporterVolumeKnob(QWidget* parent)
    : ReporterVolumeKnob(QStringLiteral("Volume"), std::nullopt, parent)
{
}

ReporterVolumeKnob::ReporterVolumeKnob(const QString& label, std::optional<QString> valueText, QWidget* parent)
    : ReporterAdjustable(label, parent)
    , m_valueText(std::move(valueText))
{
    // Focus comes by keyboard navigation and by any drag.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &ReporterAdjustable::labelChanged, this, &ReporterVolumeKnob::updateToolTip);
    updateToolTip();
}

void ReporterVolumeKnob::setValueText(std::optional<QString> valueText)
{
    if (m_valueText == valueText)
        return;
    m_valueText = std::move(valueText);
    updateToolTip();
    tellSpokenValue();
}

qreal ReporterVolumeKnob::angle(double value)
{
    return DeckNumbers::unit(value) * 270 - 135;
}

QString ReporterVolumeKnob::toolTipText() const
{
    const QString shown = m_valueText ? *m_valueText : QStringLiteral("%1%").arg(perCent());
    return QStringLiteral("%1: %2 · arraste para ajustar").arg(label(), shown);
}

QString ReporterVolumeKnob::spokenValue() const
{
    return m_valueText ? *m_valueText : ReporterAdjustable::spokenValue();
}

void ReporterVolumeKnob::updateToolTip()
{
    setToolTip(toolTipText());
}

QSize ReporterVolumeKnob::sizeHint() const
{
    return (QSizeF(side + 2 * margin, side + 2 * margin) * scale()).toSize();
}

QRectF ReporterVolumeKnob::knobRect() const
{
    const qreal s = side * scale();
    QRectF square(0, 0, s, s);
    square.moveCenter(QRectF(rect()).center());
    return square;
}

void ReporterVolumeKnob::showValue(double previous)
{
    updateToolTip();
    if (angle(previous) != angle(value()))
        update();
}

void ReporterVolumeKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF knob = knobRect();
    const qreal perUnit = PaintEffects::deviceScale(painter).height() * scale();
    const QSize device = (QSizeF(side, side) * perUnit).toSize();
    if (device.isEmpty())
        return;

    const QPixmap shadow
        = PaintEffects::cached(QStringLiteral("zozodadi-knob-shadow:%1x%2").arg(device.width()).arg(device.height()),
            [&] { return renderShadow(device, perUnit); });
    const qreal reach = std::ceil(margin * perUnit) * scale() / perUnit;
    PaintEffects::drawDevicePicture(painter, knob.adjusted(-reach, -reach, reach, reach), shadow);

    // Keyboard focus: the warm edge round the face, under it, so that its
    // line shows round the face and nothing lies over the face; a frame as
    // low as the deck's has room for no more above and below the face.
    if (FocusEdge::shows(this)) {
        const qreal outset = focusOutset * scale();
        FocusEdge::paintRound(painter, knob.adjusted(-outset, -outset, outset, outset), scale());
    }
    ReporterKnobFace::paint(painter, knob, angle(value()), scale());
}

void ReporterVolumeKnob::mousePressEvent(QMouseEvent* event)
{
    const QRectF knob = knobRect();
    const QPointF offset = event->position() - knob.center();
    if (event->button() != Qt::LeftButton || std::hypot(offset.x(), offset.y()) > knob.width() / 2) {
        // Outside its circle the press belongs to what lies around the knob.
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragOrigin = value();
    m_dragStart = event->position();
    // A press without movement is a drag of no travel.
    write(*m_dragOrigin);
}

void ReporterVolumeKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragOrigin)
        return;
    const QPointF moved = (event->position() - m_dragStart) / scale();
    write(*m_dragOrigin + (moved.x() - moved.y()) / travel);
}

void ReporterVolumeKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOrigin.reset();
}

void ReporterVolumeKnob::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        adjust(-step);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        adjust(step);
        return;
    default:
        ReporterAdjustable::keyPressEvent(event);
    }
}

} // namespace Zozodadi
