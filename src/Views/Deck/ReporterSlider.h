#pragma once

#include "Views/Deck/ReporterAdjustable.h"

#include <optional>

namespace Zozodadi {

class ReporterAssets;

// The deck's horizontal slider: a dark track with a printed scale of 101
// ticks (every fifth one long) and the thumb bitmap, 36 units tall and as
// wide as it is laid out. Pressing or dragging anywhere on it hands the
// point under the pointer to its owner (the thumb's centre follows the
// pointer); Left and Right step the value by 0.02 while it holds the focus,
// which the keyboard's focus shows as the recorder's focus edge round the
// thumb. Disabled, it is drawn at
// half opacity and takes neither input nor focus; its thumb still shows the
// value.
class ReporterSlider : public ReporterAdjustable {
    Q_OBJECT
public:
    static constexpr qreal designHeight = 36;
    static constexpr qreal thumbWidth = 25, thumbHeight = 33;
    // The track's inset from each end.
    static constexpr qreal trackInset = 12;

    ReporterSlider(ReporterAssets& assets, const QString& label, bool ticks, QWidget* parent = nullptr);

    bool showsTicks() const { return m_ticks; }
    bool isDragging() const { return m_dragging; }

    // The value a press at `x` design units from the left edge writes on a
    // slider `width` units wide; none when the slider is too narrow to
    // take drags.
    static std::optional<double> valueAt(qreal x, qreal width);

    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QSize sizeHint() const override;

protected:
    bool takesInput() const override { return isEnabled(); }
    void showValue(double previous) override;
    void showFocus() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The thumb's rectangle in widget pixels for a value, with room for its
    // shadow.
    QRect thumbArea(double value) const;
    void dragTo(qreal x);
    void paintScale(QPainter& painter) const;
    void paintThumb(QPainter& painter) const;
    void paintFocus(QPainter& painter, const QRectF& thumb) const;

    ReporterAssets& m_assets;
    bool m_ticks;
    bool m_dragging = false;
};

} // namespace Zozodadi
