#include "Views/Styles/ReporterCapStyle.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterControlFace.h"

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
    if (layer.isNull())
        return;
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
// is held.
class CapShadow : public QGraphicsEffect {
public:
    CapShadow(QAbstractButton* button, const QStyle* style)
        : QGraphicsEffect(button)
        , m_button(button)
        , m_style(style)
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
        const QRectF cap = sourceBoundingRect(Qt::LogicalCoordinates);
        // A key laid out without height or width, as it may be for a frame
        // before its row settles, has no picture to cast a shadow from.
        if (cap.isEmpty())
            return;
        const qreal scale = designScale(m_button);
        const bool pressed = m_button->isDown();
        painter->save();
        if (pressed)
            painter->translate(0, 1.5 * scale);
        ReporterControlFace::paintShadow(*painter, cap, pressed, scale);
        painter->restore();
        // The button paints itself over its shadow, straight into the
        // window's frame: a picture of it made first for every paint would
        // cost a pass of its own and memory as large as the key.
        drawSource(painter);
    }

private:
    QAbstractButton* m_button;
    const QStyle* m_style;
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
    painter->save();
    if (pressed)
        painter->translate(0, 1.5 * scale);
    // A faded cap would let whatever lies beneath show through, and on the
    // recorder that is the same cap painted on the chassis: a disabled cap
    // is drawn dull instead, and only its label fades.
    ReporterControlFace::paint(*painter, rect, on, pressed, scale, shadow, enabled);
    if (enabled)
        label(painter);
    else
        drawAsOneLayer(painter, rect, disabledOpacity, label);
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
    // With its shadow effect, a button's shadow is the effect's.
    const bool byEffect = widget && dynamic_cast<const CapShadow*>(widget->graphicsEffect());
    const bool pressed = button->state & State_Sunken;
    const qreal scale = designScale(widget);
    const QRectF cap(button->rect);
    // The label stands on the cap's top face, above its front edge.
    QStyleOptionButton label = *button;
    label.rect = ReporterControlFace::topFace(cap, scale).toAlignedRect();
    paintCap(
        painter, cap, isLit(widget), pressed, button->state & State_Enabled, scale, m_disabledOpacity,
        [&](QPainter* target) { drawLabel(label, target, widget); }, !byEffect);
    // Keyboard focus: the warm edge round the cap, moving with it; shown as
    // everywhere else (a sheet opened from the keys shows it at once).
    if (FocusEdge::shows(widget) && button->state & State_Enabled) {
        painter->save();
        if (pressed)
            painter->translate(0, 1.5 * scale);
        FocusEdge::paint(*painter, cap, scale, FocusEdge::radius,
            isLit(widget) ? FocusEdge::Ground::lit : FocusEdge::Ground::plain);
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
        button->setGraphicsEffect(new CapShadow(button, style));
}

} // namespace Zozodadi
