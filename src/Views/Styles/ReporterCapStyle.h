#pragma once

#include <QProxyStyle>
#include <QStyleOptionButton>
#include <functional>

class QAbstractButton;
class QPushButton;

namespace Zozodadi {

// What the two key-cap button styles share: a push button drawn as the
// recorder's key cap, lit or not, pushed 1.5 units down while held, dull
// with a faded label while disabled, with the recorder's focus edge
// (FocusEdge) instead of the system's focus ring; Return presses a focused
// key as Space does. The label is the subclass's and stands on the cap's top
// face.
//
// Being lit is a parameter of the style for each button, which the view sets
// from its model's state with setLit(): a play key lit while the player
// plays, the chosen key of a choice. It never follows the button's own
// checked state, which a checkable button flips on every click, before the
// model has done anything (and whether or not it then succeeds).
class ReporterCapStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Lights `button`'s cap, or puts it out, and redraws it.
    static void setLit(QAbstractButton* button, bool lit);
    static bool isLit(const QWidget* button);

    // Draws a key cap filling `rect` and, over it, what `label` paints; the
    // whole is moved down while `pressed`. When not `enabled` the cap is
    // drawn dull and the label at `disabledOpacity`. `scale` is the design
    // scale (design units to the painter's units). The cap's drop shadow is
    // left out without `shadow`.
    static void paintCap(QPainter* painter, const QRectF& rect, bool on, bool pressed, bool enabled, qreal scale,
        qreal disabledOpacity, const std::function<void(QPainter*)>& label, bool shadow = true);

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

protected:
    explicit ReporterCapStyle(qreal disabledOpacity);

    // Paints the button's label over the cap, in the button's rectangle.
    virtual void drawLabel(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) const = 0;

    // Gives `button` the style `style`, which lives as long as the
    // application, and (unless it has a graphics effect already) the effect
    // that draws its cap's shadow past its edges.
    static void install(QPushButton* button, ReporterCapStyle* style);

private:
    qreal m_disabledOpacity;
};

} // namespace Zozodadi
