#pragma once

#include <QObject>

class QWidget;

namespace Zozodadi {

// Tells a view when the design scale it is drawn at changes: the scale of
// the recorder canvas that holds it (1 outside any canvas), read again each
// time the view is shown or resized, as it is when the canvas scales.
class DesignScaleWatch : public QObject {
    Q_OBJECT
public:
    // Watches `view`, which owns the watch.
    explicit DesignScaleWatch(QWidget* view);

    qreal scale() const { return m_scale; }

Q_SIGNALS:
    void scaleChanged(qreal scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    qreal m_scale;
};

} // namespace Zozodadi
