#pragma once

#include <QAbstractButton>
#include <QRectF>

namespace Zozodadi {

// An invisible button laid over the chassis on a canvas: it draws nothing
// but the focus edge while it holds the keyboard's focus, so the user sees
// the artwork beneath. It takes presses in its frame, or in the circle
// inscribed in it when round; its focus edge stands round what the chassis
// prints for it (`edgeFrame`: a symbol and its figure, clear of them), which
// may reach past the frame, or round the circle. Elsewhere a press reaches
// whatever lies beneath it, not the deck behind. Frames are design units of
// the canvas.
class DeckHitArea : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { box, round };

    DeckHitArea(const QRectF& frame, const QRectF& edgeFrame, Shape shape, QWidget* canvas);

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A frame of the canvas in the button's own pixels.
    QRectF local(const QRectF& frame) const;

    QRectF m_frame;
    QRectF m_edgeFrame;
    QRectF m_bounds;
    Shape m_shape;
};

} // namespace Zozodadi
