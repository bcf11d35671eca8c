#pragma once

#include "Models/Step.h"

#include <QList>
#include <QWidget>

namespace Zozodadi {

class MotionPreference;
class TimelineRow;

// A job's steps as full timeline rows, one under the other, oldest first,
// with no space between them, each as tall as its content at the
// timeline's width. Rows belong to positions in the list: given the steps
// again, a row whose step changed is updated in place, new steps add rows
// at the end and rows past the end go. Step ids can repeat, so a row is
// never found by id.
//
// The rows are stacked by hand rather than by a box layout, so that an
// update moves only the rows below a row whose height changed: following a
// running job with thousands of steps costs little per event.
class Timeline : public QWidget {
    Q_OBJECT
public:
    explicit Timeline(MotionPreference& motion, QWidget* parent = nullptr);

    void setSteps(const QList<Step>& steps);
    qsizetype count() const { return m_rows.size(); }
    TimelineRow* row(qsizetype position) const { return m_rows.value(position); }

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the rows from `first` on, each under the one before.
    void stack(qsizetype first);

    MotionPreference& m_motion;
    QList<TimelineRow*> m_rows;
    qreal m_scale = 1;
};

} // namespace Zozodadi
