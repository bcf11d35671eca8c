#include "Views/Styles/ReporterPressStyle.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace Zozodadi {

namespace {

// The base look of a button without its keyboard-focus ring: the ring and
// the focused panel outline are left out, everything else is drawn as the
// base style draws it. A check box or radio button that holds the focus
// from the keyboard shows the recorder's focus edge instead.
class NoFocusRingStyle : public QProxyStyle {
public:
    NoFocusRingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton unfocused = withoutFocus(*button);
            QProxyStyle::drawControl(element, &unfocused, painter, widget);
            if ((element == CE_CheckBox || element == CE_RadioButton) && FocusEdge::shows(widget))
                FocusEdge::paint(*painter, QRectF(option->rect), designScale(widget));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override
    {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QStyleOptionToolButton unfocused = withoutFocus(*button);
            QProxyStyle::drawComplexControl(control, &unfocused, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    template <typename Option> static Option withoutFocus(Option option)
    {
        option.state &= ~State_HasFocus;
        return option;
    }
};

QStyle* noFocusRingStyle()
{
    static auto* style = [] {
        auto* created = new NoFocusRingStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

} // namespace

QStyle* ReporterPressStyle::withoutFocusRing()
{
    return noFocusRingStyle();
}

void ReporterPressStyle::apply(QAbstractButton* button)
{
    button->setGraphicsEffect(new ReporterPressStyle(button));
    FocusEdge::keyboardOnly(button);
    FocusEdge::pressWithReturn(button);
    // A style the caller chose stays; otherwise the button's base look loses
    // its focus ring.
    if (!button->testAttribute(Qt::WA_SetStyle))
        button->setStyle(noFocusRingStyle());
}

ReporterPressStyle::ReporterPressStyle(QAbstractButton* button)
    : QGraphicsEffect(button)
    , m_button(button)
    , m_drawnScale(designScale(button))
{
    button->installEventFilter(this);
}

qreal ReporterPressStyle::scale() const
{
    return designScale(m_button);
}

QRectF ReporterPressStyle::boundingRectFor(const QRectF& rect) const
{
    // Room for the one unit the pressed picture moves down.
    return rect.adjusted(0, 0, 0, std::ceil(m_drawnScale));
}

bool ReporterPressStyle::eventFilter(QObject* watched, QEvent* event)
{
    // A new bounding rectangle repaints the whole parent. Taken while the
    // button is placed on the canvas, before it is drawn, that repaint is the
    // frame about to be drawn anyway; taken in the middle of drawing, it
    // would be a second frame of the whole face.
    if (watched == m_button && (event->type() == QEvent::Resize || event->type() == QEvent::ParentChange))
        followScale();
    return QGraphicsEffect::eventFilter(watched, event);
}

void ReporterPressStyle::followScale()
{
    if (const qreal now = scale(); now != m_drawnScale) {
        m_drawnScale = now;
        updateBoundingRect();
    }
}

void ReporterPressStyle::draw(QPainter* painter)
{
    // A scale that changed without the button being placed again.
    followScale();
    drawPicture(painter);
    // The focus edge stays where the button is, pressed or not.
    const QAbstractButton* button = m_button.data();
    if (button && FocusEdge::shows(button))
        FocusEdge::paint(*painter, QRectF(button->rect()), scale());
}

void ReporterPressStyle::drawPicture(QPainter* painter)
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
    painter->translate(centre + QPointF(0, scale()));
    painter->scale(0.985, 0.985);
    painter->translate(-centre);
    painter->drawImage(QPointF(offset), picture);
    painter->restore();
}

} // namespace Zozodadi
