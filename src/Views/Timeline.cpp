/*
 * Keeps a vertical stack of TimelineRow widgets in step with a list of steps, reusing rows by
 * position. The layout holds the rows followed by one stretch, and new rows are inserted just
 * before it. The current scale goes to every row when it changes and to each row as it is created.
 */
#include "Views/Timeline.h"

#include "Views/TimelineRow.h"

#include <QVBoxLayout>

namespace Zozodadi {

Timeline::Timeline(MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Rows keep their own heights; spare height stays below the last.
    m_layout->addStretch();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Timeline::setSteps(const QList<Step>& steps)
{
    // Example: with 5 rows and 3 steps, rows 0 to 2 take the new steps and rows 3 and 4 are
    // deleted. With 3 rows and 5 steps, two rows are added.
    const qsizetype kept = std::min(steps.size(), m_rows.size());
    for (qsizetype i = 0; i < kept; ++i)
        m_rows.at(i)->setStep(steps.at(i));
    // Deleting a row widget also takes it out of the layout.
    while (m_rows.size() > steps.size())
        delete m_rows.takeLast();
    for (qsizetype i = kept; i < steps.size(); ++i) {
        auto* row = new TimelineRow(steps.at(i), false, m_motion, this);
        row->setScale(m_scale);
        // count() - 1 is the stretch's index, so each new row goes just above it.
        m_layout->insertWidget(m_layout->count() - 1, row);
        m_rows.append(row);
    }
}

void Timeline::setScale(qreal scale)
{
    // Ignores a scale of zero or below, and one fuzzily equal to the current scale, so rows are
    // not updated for no change.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    for (TimelineRow* row : std::as_const(m_rows))
        row->setScale(scale);
}

} // namespace Zozodadi
