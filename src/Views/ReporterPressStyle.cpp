/*
 * A button's graphics effect that draws the button as it is, and while the button is held, darker,
 * shrunk to 98.5 % about its centre and moved down by one design unit. The bounding rect grows at
 * the bottom to make room for that move.
 */
#include "Views/ReporterPressStyle.h"

#include "Views/PaintEffects.h"
#include "Views/ReporterCanvas.h"

#include <QAbstractButton>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

void ReporterPressStyle::apply(QAbstractButton* button)
{
    // The effect is parented to the button, and Qt deletes any effect already installed before
    // setting this one.
    button->setGraphicsEffect(new ReporterPressStyle(button));
}

ReporterPressStyle::ReporterPressStyle(QAbstractButton* button)
    : QGraphicsEffect(button)
    , m_button(button)
{
}

qreal ReporterPressStyle::scale() const
{
    return designScale(m_button);
}

QRectF ReporterPressStyle::boundingRectFor(const QRectF& rect) const
{
    // Room for the one unit the pressed picture moves down.
    return rect.adjusted(0, 0, 0, std::ceil(scale()));
}

void ReporterPressStyle::draw(QPainter* painter)
{
    if (!m_button || !m_button->isDown()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    QImage picture = source.toImage();
    PaintEffects::shiftBrightness(picture, -0.15);
    const QPointF centre = QRectF(offset, source.deviceIndependentSize()).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the centre, scaling and translating back shrinks the picture about its own
    // centre, and the extra unit down adds the press.
    painter->translate(centre + QPointF(0, scale()));
    painter->scale(0.985, 0.985);
    painter->translate(-centre);
    painter->drawImage(QPointF(offset), picture);
    painter->restore();
}

} // namespace Zozodadi
