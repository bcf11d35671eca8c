#pragma once

#include <QWidget>

namespace Zozodadi {

// A knob of the recorder: the knob bitmap in the circle inscribed in the
// widget and an engraved pointer turned by `angle` degrees (0 points up,
// positive angles turn clockwise).
class ReporterKnobFace : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)
public:
    explicit ReporterKnobFace(QWidget* parent = nullptr);

    qreal angle() const { return m_angle; }
    void setAngle(qreal angle);

    // Draws the face into `rect`; `scale` turns the pointer highlight's
    // design-unit offset into the painter's units (1 when the painter draws
    // in design units). The knob's picture is made for the painter's whole
    // transform to the device, so it stays sharp under QPainter::scale().
    static void paint(QPainter& painter, const QRectF& rect, qreal angle, qreal scale = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_angle = 0;
};

} // namespace Zozodadi
