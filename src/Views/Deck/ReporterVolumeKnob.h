#pragma once

#include "Views/Deck/ReporterAdjustable.h"

#include <optional>

namespace Zozodadi {

// A knob of the deck that edits a number between 0 and 1 its owner keeps
// (see ReporterAdjustable): the knob face, 50 units across, centred in the
// widget, its pointer sweeping from -135° at 0 through straight up at 0.5 to
// +135° at 1. Dragging turns it: the value follows the pointer's travel
// since the press, right or up raising it, 180 units covering the whole
// range; the arrow keys step it by 0.02 while it holds the focus, which the
// keyboard's focus shows as the recorder's focus edge round the face. Only
// its circle takes presses.
//
// `label` says what it sets ("Volume" unless given); `valueText`, when
// given, is the owner's wording of the value (a duration, say) and takes
// the place of the percentage in the tooltip and the spoken value.
class ReporterVolumeKnob : public ReporterAdjustable {
    Q_OBJECT
public:
    static constexpr qreal side = 50;
    // The travel, in design units, that covers the whole range.
    static constexpr qreal travel = 180;

    explicit ReporterVolumeKnob(QWidget* parent = nullptr);
    explicit ReporterVolumeKnob(
        const QString& label, std::optional<QString> valueText = std::nullopt, QWidget* parent = nullptr);

    const std::optional<QString>& valueText() const { return m_valueText; }
    void setValueText(std::optional<QString> valueText);

    // The pointer's angle for a value: limited to 0...1 first, so a value
    // outside the range points at the nearer end (not a number at 0).
    static qreal angle(double value);
    // The tooltip: the label, ": ", the value text or the percentage with
    // "%", then the drag hint.
    QString toolTipText() const;
    QString spokenValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Dial; }
    bool isDragging() const { return m_dragOrigin.has_value(); }

    QSize sizeHint() const override;

protected:
    void showValue(double previous) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The knob's square in widget pixels.
    QRectF knobRect() const;
    void updateToolTip();

    std::optional<QString> m_valueText;
    // The value when the current drag began, and where it began (pixels).
    std::optional<double> m_dragOrigin;
    QPointF m_dragStart;
};

} // namespace Zozodadi
