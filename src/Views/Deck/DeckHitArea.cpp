/*
 * A transparent button whose pixel geometry comes from design-unit frames: local() maps each frame
 * into its own pixels, hitButton() accepts presses by frame or circle, and resizeEvent() rebuilds
 * the mask from that same mapping, so the clickable and drawn areas follow the scale.
 */
#include "Views/Deck/DeckHitArea.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QPainter>
#include <QRegion>

namespace Zozodadi {

DeckHitArea::DeckHitArea(const QRectF& frame, const QRectF& edgeFrame, Shape shape, QWidget* canvas)
    : QAbstractButton(canvas)
    , m_frame(frame)
    , m_edgeFrame(shape == Shape::round ? frame : edgeFrame)
    , m_bounds(frame | m_edgeFrame)
    , m_shape(shape)
{
    setFocusPolicy(Qt::TabFocus);
    FocusEdge::pressWithReturn(this);
    reporterFrame(this, m_bounds.x(), m_bounds.y(), m_bounds.width(), m_bounds.height());
}

QRectF DeckHitArea::local(const QRectF& frame) const
{
    const qreal s = designScale(this);
    // Measured from the union's top-left corner: bounds at (10, 20) and a frame at (12, 20) sized
    // 8 × 8, at scale 2, give (4, 0) sized 16 × 16.
    return QRectF((frame.topLeft() - m_bounds.topLeft()) * s, frame.size() * s);
}

bool DeckHitArea::hitButton(const QPoint& position) const
{
    const QRectF frame = local(m_frame);
    if (m_shape == Shape::box)
        return frame.contains(position);
    // The half pixel tests the pixel's centre: in a circle 16 wide centred at 8, pixel (0, 8) lies
    // 7.5 away and counts as a hit.
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - frame.center();
    const qreal radius = frame.width() / 2;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void DeckHitArea::paintEvent(QPaintEvent*)
{
    if (!FocusEdge::shows(this))
        return;
    QPainter painter(this);
    const qreal s = designScale(this);
    if (m_shape == Shape::round)
        FocusEdge::paintRound(painter, local(m_edgeFrame), s);
    else
        FocusEdge::paint(painter, local(m_edgeFrame), s);
}

void DeckHitArea::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Where it takes presses and draws: its frame and its edge. A pixel
    // past the circle, so that the mask's steps never bite into the edge's
    // line drawn along it.
    if (m_shape == Shape::round) {
        setMask(QRegion(local(m_frame).toAlignedRect().adjusted(-1, -1, 1, 1), QRegion::Ellipse));
        return;
    }
    setMask(QRegion(local(m_frame).toAlignedRect()) + QRegion(local(m_edgeFrame).toAlignedRect()));
}

} // namespace Zozodadi
