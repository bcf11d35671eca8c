#pragma once

#include "Models/Step.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace Zozodadi {

class MotionPreference;
class TimelineRow;

// A job's steps as full timeline rows, one under the other, oldest first,
// with no space between them. Rows belong to positions in the list: given
// the steps again, a row whose step changed is updated in place, new steps
// add rows at the end and rows past the end go. Step ids can repeat, so a
// row is never found by id.
class Timeline : public QWidget {
    Q_OBJECT
public:
    explicit Timeline(MotionPreference& motion, QWidget* parent = nullptr);

    void setSteps(const QList<Step>& steps);
    qsizetype count() const { return m_rows.size(); }
    TimelineRow* row(qsizetype position) const { return m_rows.value(position); }

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

private:
    MotionPreference& m_motion;
    QVBoxLayout* m_layout;
    QList<TimelineRow*> m_rows;
    qreal m_scale = 1;
};

} // namespace Zozodadi
