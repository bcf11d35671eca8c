#pragma once

#include <QRectF>
#include <QRegion>
#include <QWidget>

namespace Zozodadi {

// The recorder face's design space (ReporterLayout::size) shown in a widget:
// scaled uniformly to fit, from the top-left corner. Children placed with
// reporterFrame() follow the scale when the canvas is resized, and the
// reporter styles draw their metrics at that scale.
class ReporterCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReporterCanvas(QWidget* parent = nullptr);

    // Widget pixels per design unit.
    qreal scale() const;

    // What of the canvas, in its own pixels, every paint of it that reaches
    // there covers with opaque pixels: a canvas beneath it need not paint
    // there first. None unless a canvas says otherwise.
    virtual QRegion paintedInFull() const;

    // The opaque picture (RGB32, in device pixels from the canvas's top
    // left) the canvas paints itself from wherever it paints, when it has
    // one at its size now: a canvas over it may then draw its translucent
    // parts straight over that picture, covering what is beneath them in
    // full (PaintEffects::composeOver()). None unless a canvas says
    // otherwise.
    virtual QImage backdrop() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The scale the views inside were last told of.
    qreal m_told = 0;
};

// Places `widget` with its top-left corner at (x, y) and its size fixed to
// width x height, in the design units of its parent canvas (plain pixels
// when the parent is no canvas), and keeps it there when the canvas scales.
void reporterFrame(QWidget* widget, qreal x, qreal y, qreal width, qreal height);

// Design units to pixels for a widget: the scale of the nearest canvas that
// holds it, 1 outside any canvas.
qreal designScale(const QWidget* widget);

} // namespace Zozodadi
