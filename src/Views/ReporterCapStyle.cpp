#include "Views/ReporterCapStyle.h"

#include "Views/FocusEdge.h"
#include "Views/PaintEffects.h"
#include "Views/ReporterCanvas.h"
#include "Views/ReporterControlFace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr char litProperty[] = "zozodadiReporterLit";

// How far, in design units, the cap's drop shadow reaches past its edges
// (offset 2 down, blur 1.5 each way, a unit to spare).
constexpr qreal shadowReach = 6;

// Draws what `paint` paints within `area` as one picture at `opacity`, so
// that its overlapping parts do not show through each other as they fade.
void drawAsOneLayer(QPainter* painter, const QRectF& area, qreal opacity, const std::function<void(QPainter*)>& paint)
{
    // At the painter's device resolution, so the faded picture is as sharp.
    const QSizeF perUnit = PaintEffects::deviceScale(*painter);
    QPixmap layer(QSizeF(area.width() * perUnit.width(), area.height() * perUnit.height()).toSize());
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setFont(painter->font());
    layerPainter.setPen(painter->pen());
    layerPainter.scale(perUnit.width(), perUnit.height());
    layerPainter.translate(-area.topLeft());
    paint(&layerPainter);
    layerPainter.end();
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    PaintEffects::drawDevicePicture(*painter, area, layer);
    painter->restore();
}

// A widget cannot paint past its own rectangle, and a key cap fills its
// button, so the cap's drop shadow is drawn by this effect of the button,
// which may. It follows the cap: pushed down and flatter while the button
// is held. Shadow and button are one picture, faded together while the
// button is disabled, so the shadow never shows through the faded cap.
class CapShadow : public QGraphicsEffect {
public:
    CapShadow(QAbstractButton* button, const QStyle* style, qreal disabledOpacity)
        : QGraphicsEffect(button)
        , m_button(button)
        , m_style(style)
        , m_disabledOpacity(disabledOpacity)
    {
    }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const qreal margin = std::ceil(shadowReach * designScale(m_button));
        return rect.adjusted(-margin, -margin, margin, margin);
    }

protected:
    void draw(QPainter* painter) override
    {
        // A button given another style later draws as that style says.
        if (m_button->style() != m_style) {
            drawSource(painter);
            return;
        }
        const qreal scale = designScale(m_button);
        const bool pressed = m_button->isDown();
        const QRectF cap = sourceBoundingRect(Qt::LogicalCoordinates);
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const auto paint = [&](QPainter* target) {
            target->save();
            if (pressed)
                target->translate(0, 1.5 * scale);
            ReporterControlFace::paintShadow(*target, cap, pressed, scale);
            target->restore();
            target->drawPixmap(offset, source);
        };
        if (m_button->isEnabled())
            paint(painter);
        else
            drawAsOneLayer(painter, boundingRectFor(cap), m_disabledOpacity, paint);
    }

private:
    QAbstractButton* m_button;
    const QStyle* m_style;
    qreal m_disabledOpacity;
};

} // namespace

ReporterCapStyle::ReporterCapStyle(qreal disabledOpacity)
    // Fusion draws the same everywhere, so the parts left to the base style
    // (a key's caller-made label) look alike on every desktop.
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_disabledOpacity(disabledOpacity)
{
}

void ReporterCapStyle::setLit(QAbstractButton* button, bool lit)
{
    if (isLit(button) == lit)
        return;
    button->setProperty(litProperty, lit);
    button->update();
}

bool ReporterCapStyle::isLit(const QWidget* button)
{
    return button && button->property(litProperty).toBool();
}

void ReporterCapStyle::paintCap(QPainter* painter, const QRectF& rect, bool on, bool pressed, bool enabled, qreal scale,
    qreal disabledOpacity, const std::function<void(QPainter*)>& label, bool shadow)
{
    const auto draw = [&](QPainter* target) {
        if (pressed)
            target->translate(0, 1.5 * scale);
        ReporterControlFace::paint(*target, rect, on, pressed, scale, shadow);
        label(target);
    };
    if (enabled) {
        painter->save();
        draw(painter);
        painter->restore();
    } else {
        // The cap and its label fade as one picture, with room for the
        // cap's shadow.
        const qreal margin = std::ceil(shadowReach * scale);
        drawAsOneLayer(painter, rect.adjusted(-margin, -margin, margin, margin), disabledOpacity, draw);
    }
}

void ReporterCapStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // With its shadow effect, a button's shadow and fading are the effect's.
    const bool byEffect = widget && dynamic_cast<const CapShadow*>(widget->graphicsEffect());
    const bool pressed = button->state & State_Sunken;
    const qreal scale = designScale(widget);
    paintCap(
        painter, QRectF(button->rect), isLit(widget), pressed, byEffect || (button->state & State_Enabled), scale,
        m_disabledOpacity, [&](QPainter* target) { drawLabel(*button, target, widget); }, !byEffect);
    // Keyboard focus: the warm edge round the cap, moving with it.
    if (button->state & State_HasFocus && button->state & State_KeyboardFocusChange && button->state & State_Enabled) {
        painter->save();
        if (pressed)
            painter->translate(0, 1.5 * scale);
        FocusEdge::paint(*painter, QRectF(button->rect), scale);
        painter->restore();
    }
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
    FocusEdge::keyboardOnly(button);
    FocusEdge::pressWithReturn(button);
    if (!button->graphicsEffect())
        button->setGraphicsEffect(new CapShadow(button, style, style->m_disabledOpacity));
}

} // namespace Zozodadi
