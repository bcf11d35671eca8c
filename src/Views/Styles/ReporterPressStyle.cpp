#include "Views/Styles/ReporterPressStyle.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterCapStyle.h"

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
// base style draws it. A check box or radio button keeps room round its box
// and label and, while it shows the keyboard's focus, draws the recorder's
// focus edge there instead, clear of both.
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
            QStyleOptionButton unfocused = withoutFocus(*button);
            if (!isCheck(element)) {
                QProxyStyle::drawControl(element, &unfocused, painter, widget);
                return;
            }
            unfocused.rect = inside(option->rect, widget);
            QProxyStyle::drawControl(element, &unfocused, painter, widget);
            if (FocusEdge::shows(widget))
                FocusEdge::paint(*painter, QRectF(option->rect), designScale(widget));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override
    {
        const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type != CT_CheckBox && type != CT_RadioButton)
            return size;
        const int room = roomOf(widget);
        return size + QSize(2 * room, 2 * room);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        // Where a click takes, as the box and label are drawn.
        if (element == SE_CheckBoxClickRect || element == SE_RadioButtonClickRect) {
            QStyleOption within = *option;
            within.rect = inside(option->rect, widget);
            return QProxyStyle::subElementRect(element, &within, widget);
        }
        return QProxyStyle::subElementRect(element, option, widget);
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
    static bool isCheck(ControlElement element) { return element == CE_CheckBox || element == CE_RadioButton; }
    static int roomOf(const QWidget* widget) { return int(std::ceil(FocusEdge::room * designScale(widget))); }
    static QRect inside(const QRect& rect, const QWidget* widget)
    {
        const int room = roomOf(widget);
        return rect.adjusted(room, room, -room, -room);
    }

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
    setUp(button);
}

void ReporterPressStyle::applyToLabel(QAbstractButton* button)
{
    button->setGraphicsEffect(new ReporterPressStyle(button, Edge::underLabel));
    setUp(button);
}

void ReporterPressStyle::setUp(QAbstractButton* button)
{
    FocusEdge::keyboardOnly(button);
    FocusEdge::pressWithReturn(button);
    // A style the caller chose stays; otherwise the button's base look loses
    // its focus ring.
    if (!button->testAttribute(Qt::WA_SetStyle))
        button->setStyle(noFocusRingStyle());
}

ReporterPressStyle::ReporterPressStyle(QAbstractButton* button, Edge edge)
    : QGraphicsEffect(button)
    , m_button(button)
    , m_edge(edge)
    , m_room(int(std::ceil(designScale(button))))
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
    return rect.adjusted(0, 0, 0, m_room);
}

bool ReporterPressStyle::eventFilter(QObject* watched, QEvent* event)
{
    // A new bounding rectangle repaints the whole parent. Taken while the
    // button is placed on the canvas, before it is drawn, that repaint is the
    // frame about to be drawn anyway; taken in the middle of drawing, it
    // would be a second frame of the whole face, which waits for the screen
    // to take the first. So the room is taken only here: a scale that
    // changes while the button keeps its size (a window dragged through
    // sizes, a page that keeps its look until a resize is over) leaves the
    // room as it was, and the pressed picture moves within it. The event's
    // kind first: the button is watched while it is destroyed too, when it
    // is no longer a button and its pointer must not be read as one.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::ParentChange) && watched == m_button)
        followScale();
    return QGraphicsEffect::eventFilter(watched, event);
}

void ReporterPressStyle::followScale()
{
    // Whole pixels: a window dragged through sizes changes the scale at each
    // step, and the room only where the scale crosses a whole number.
    if (const int now = int(std::ceil(scale())); now != m_room) {
        m_room = now;
        updateBoundingRect();
    }
}

void ReporterPressStyle::draw(QPainter* painter)
{
    if (m_edge == Edge::underLabel)
        drawEdge(painter);
    drawPicture(painter);
    if (m_edge == Edge::overPicture)
        drawEdge(painter);
}

void ReporterPressStyle::drawEdge(QPainter* painter)
{
    // The focus edge stays where the button is, pressed or not.
    const QAbstractButton* button = m_button.data();
    if (button && FocusEdge::shows(button))
        FocusEdge::paint(*painter, QRectF(button->rect()), scale(), FocusEdge::radius,
            ReporterCapStyle::isLit(button) ? FocusEdge::Ground::lit : FocusEdge::Ground::plain);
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
    painter->translate(centre + QPointF(0, std::min<qreal>(scale(), m_room)));
    painter->scale(0.985, 0.985);
    painter->translate(-centre);
    painter->drawImage(QPointF(offset), picture);
    painter->restore();
}

} // namespace Zozodadi
