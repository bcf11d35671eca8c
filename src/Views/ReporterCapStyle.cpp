#include "Views/ReporterCapStyle.h"

#include "Views/ReporterCanvas.h"
#include "Views/ReporterControlFace.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <cmath>

namespace Zozodadi {

namespace {

// How far, in design units, the cap's drop shadow reaches past its edges
// (offset 2 down, blur 1.5 each way, a unit to spare).
constexpr qreal shadowReach = 6;

} // namespace

ReporterCapStyle::ReporterCapStyle(qreal disabledOpacity)
    // Fusion draws the same everywhere, so the parts left to the base style
    // (a key's caller-made label) look alike on every desktop.
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_disabledOpacity(disabledOpacity)
{
}

void ReporterCapStyle::paintCap(QPainter* painter, const QRectF& rect, bool on, bool pressed, bool enabled, qreal scale,
    qreal disabledOpacity, const std::function<void(QPainter*)>& label)
{
    const auto draw = [&](QPainter* target) {
        if (pressed)
            target->translate(0, 1.5 * scale);
        ReporterControlFace::paint(*target, rect, on, pressed, scale);
        label(target);
    };
    painter->save();
    if (enabled) {
        draw(painter);
    } else {
        // The cap and its label fade as one picture, not one over the other.
        // The picture reaches past the cap far enough to hold its shadow.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const qreal margin = std::ceil(shadowReach * scale);
        const QRectF area = rect.adjusted(-margin, -margin, margin, margin);
        QPixmap layer((area.size() * ratio).toSize());
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setFont(painter->font());
        layerPainter.setPen(painter->pen());
        layerPainter.translate(-area.topLeft());
        draw(&layerPainter);
        layerPainter.end();
        painter->setOpacity(painter->opacity() * disabledOpacity);
        painter->drawPixmap(area.topLeft(), layer);
    }
    painter->restore();
}

void ReporterCapStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    paintCap(painter, QRectF(button->rect), button->state & State_On, button->state & State_Sunken,
        button->state & State_Enabled, designScale(widget), m_disabledOpacity,
        [&](QPainter* target) { drawLabel(*button, target, widget); });
}

void ReporterCapStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int ReporterCapStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The whole key moves when pressed; the label does not move on its own.
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ReporterCapStyle::install(QPushButton* button, ReporterCapStyle* style)
{
    if (!style->parent())
        style->setParent(qApp);
    button->setStyle(style);
}

} // namespace Zozodadi
