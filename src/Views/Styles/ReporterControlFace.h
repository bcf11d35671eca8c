#pragma once

#include <QWidget>

namespace Zozodadi {

// The key cap of the recorder: the unlit key of the artwork stretched with
// fixed edges, glowing amber when lit, darker and flatter while held down.
class ReporterControlFace : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(bool pressed READ isPressed WRITE setPressed)
public:
    // The rounded front edge along the cap's bottom, below its top face,
    // design units: it keeps its height however the cap is stretched.
    static constexpr qreal frontEdge = 11;

    explicit ReporterControlFace(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);

    // Draws the face filling `rect`; `scale` turns the face's design-unit
    // metrics (fixed edges, glow, shadow) into the painter's units: 1 when
    // the painter draws in design units (under its own QPainter::scale()),
    // the design scale when it draws in widget pixels. Either way the face
    // is rendered for the painter's whole transform to the device. The
    // shadow falls outside `rect`; without `shadow` only the cap is drawn,
    // for a caller that draws the shadow with paintShadow() where it can
    // reach past the cap's widget.
    // A disabled face (not `enabled`) is the cap gone dull and grey, so it
    // reads as out of use on any ground, the chassis's own painted caps
    // included.
    static void paint(QPainter& painter, const QRectF& rect, bool on, bool pressed, qreal scale = 1, bool shadow = true,
        bool enabled = true);
    // The cap's top face within `rect`: all of it but the rounded front edge
    // along its bottom, which stays the same height however the cap is
    // stretched. A key's label is centred here, not on the whole cap.
    static QRectF topFace(const QRectF& rect, qreal scale = 1);
    // Only the drop shadow of a face filling `rect`; nothing while the key
    // cap's picture is being made.
    static void paintShadow(QPainter& painter, const QRectF& rect, bool pressed, qreal scale = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
    bool m_pressed = false;
};

} // namespace Zozodadi
