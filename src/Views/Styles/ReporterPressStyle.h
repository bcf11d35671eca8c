#pragma once

#include <QGraphicsEffect>
#include <QPointer>

class QAbstractButton;
class QStyle;

namespace Zozodadi {

// Press feedback for a button that draws its own look: while the button is
// held down its picture is darkened by 0.15, shrunk to 0.985 about its centre
// and moved one unit down; released, it is drawn unchanged. It follows the
// press at once, without animation. While the button holds the keyboard
// focus, the recorder's focus edge is drawn round it (FocusEdge), in its lit
// line while the button is lit (ReporterCapStyle::setLit), and Return
// presses it as Space does. Installed as the button's graphics effect, so it
// works whatever the button paints.
class ReporterPressStyle : public QGraphicsEffect {
    Q_OBJECT
public:
    // Gives `button` this feedback (the button owns it) and, unless the
    // button has a style of its own, a base look without a focus ring.
    static void apply(QAbstractButton* button);
    // The same for a button that is only its label (a text, a symbol) on a
    // clear ground: the focus edge lies under the label, which it never
    // covers where the two meet.
    static void applyToLabel(QAbstractButton* button);

    // The base look without a keyboard-focus ring, for controls of a window
    // that shows none (check boxes of the settings, say).
    static QStyle* withoutFocusRing();

    enum class Edge { overPicture, underLabel };

    explicit ReporterPressStyle(QAbstractButton* button, Edge edge = Edge::overPicture);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What both ways of applying the feedback give the button besides it.
    static void setUp(QAbstractButton* button);
    qreal scale() const;
    // Takes the room below the button at the canvas's scale now, and the
    // bounding rectangle with it.
    void followScale();
    void drawPicture(QPainter* painter);
    void drawEdge(QPainter* painter);

    QPointer<QAbstractButton> m_button;
    Edge m_edge;
    // The room below the button, in whole pixels, that the pressed picture
    // moves into, as the bounding rectangle was given it: the window asks
    // for the bounding rectangle of every button beside each one it
    // repaints, too often to look for the canvas each time.
    int m_room;
};

} // namespace Zozodadi
