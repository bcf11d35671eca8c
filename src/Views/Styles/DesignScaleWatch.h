#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace Zozodadi {

// Tells a view when the design scale it is drawn at changes: the scale of
// the recorder canvas that holds it (1 outside any canvas), read again each
// time the view is shown or resized, as it is when the canvas scales.
class DesignScaleWatch : public QObject {
    Q_OBJECT
public:
    // When a shown view hears of a new scale.
    enum class When {
        // With its own new size, once its layout has given what it holds
        // theirs: a view that rebuilds its contents where the reader stands
        // finds its new size in place.
        withItsSize,
        // Before anything it holds is given a new size, as the canvas
        // scales: a view whose texts are laid out at the widths they are
        // given would otherwise lay them out at the new widths in the old
        // look, and then again in the new one.
        beforeSizes,
        // Once its size has rested at the new scale for `restAfter`: a view
        // that builds all it holds anew for a scale builds it once for a
        // window dragged through sizes, and the resize that brings a scale
        // is drawn without waiting for it. Meanwhile the view keeps its
        // look, laid out at its new size. A view shown at a new scale hears
        // of it as it shows.
        atRest,
    };
    static constexpr std::chrono::milliseconds restAfter { 100 };

    // Watches `view`, which owns the watch.
    explicit DesignScaleWatch(QWidget* view, When when = When::withItsSize);

    qreal scale() const { return m_scale; }
    When when() const { return m_when; }
    QWidget* view() const { return m_view; }
    // Reads the scale again, and tells when it changed.
    void follow();

Q_SIGNALS:
    void scaleChanged(qreal scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    When m_when;
    qreal m_scale;
    QTimer m_rest;
};

} // namespace Zozodadi
