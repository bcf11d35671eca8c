/*
 * Keeps one full timeline row per step, placed by hand one under the other at the widget's own
 * width. setSteps reuses rows by position, drops the rows past the end and appends rows for new
 * steps, then restacks only from the first row whose height changed. setScale and any change of
 * width restack every row. Because the widget's height for a width is the sum of its rows'
 * heights, a layout around it sizes it from the rows' own measuring.
 */
#include "Views/Missions/Timeline.h"

#include "Views/Missions/TimelineRow.h"

#include <QResizeEvent>

namespace Zozodadi {

Timeline::Timeline(MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A scroll area or layout then asks heightForWidth, so the timeline grows with the rows'
    // wrapped text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Timeline::setSteps(const QList<Step>& steps)
{
    // The first row whose height may have changed; rows above it stay put.
    qsizetype moved = -1;
    const auto changed = [&](qsizetype position) {
        if (moved < 0)
            moved = position;
    };
    // Rows below this count are updated in place; e.g. 5 rows and 3 steps give 3, then rows 3 and
    // 4 are deleted and changed(3) is marked.
    const qsizetype kept = std::min(steps.size(), m_rows.size());
    for (qsizetype i = 0; i < kept; ++i) {
        TimelineRow* row = m_rows.at(i);
        // The height is read before setStep so that a change in height, and only that, marks where
        // restacking must start.
        const int height = row->heightForWidth(width());
        row->setStep(steps.at(i));
        if (row->heightForWidth(width()) != height)
            changed(i);
    }
    // Nothing is left to place from there, but the total height shrank, so updateGeometry below
    // still has to run.
    if (m_rows.size() > steps.size())
        changed(steps.size());
    while (m_rows.size() > steps.size())
        delete m_rows.takeLast();
    for (qsizetype i = kept; i < steps.size(); ++i) {
        // A new row takes the current scale and is shown at once, since the timeline may already
        // be visible.
        auto* row = new TimelineRow(steps.at(i), false, m_motion, this);
        row->setScale(m_scale);
        row->show();
        m_rows.append(row);
        changed(i);
    }
    if (moved >= 0) {
        stack(moved);
        updateGeometry();
    }
}

void Timeline::stack(qsizetype first)
{
    // bottom() is top + height - 1, hence the +1; e.g. rows 30 and 40 tall put the third at 70.
    int top = first > 0 ? m_rows.at(first - 1)->geometry().bottom() + 1 : 0;
    for (qsizetype i = first; i < m_rows.size(); ++i) {
        TimelineRow* row = m_rows.at(i);
        const int height = row->heightForWidth(width());
        row->setGeometry(0, top, width(), height);
        top += height;
    }
}

void Timeline::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    for (TimelineRow* row : std::as_const(m_rows))
        row->setScale(scale);
    stack(0);
    updateGeometry();
}

int Timeline::heightForWidth(int width) const
{
    int height = 0;
    for (const TimelineRow* row : m_rows)
        height += row->heightForWidth(width);
    return height;
}

QSize Timeline::sizeHint() const
{
    int width = 0;
    for (const TimelineRow* row : m_rows)
        width = std::max(width, row->sizeHint().width());
    return QSize(width, heightForWidth(width));
}

QSize Timeline::minimumSizeHint() const
{
    int width = 0;
    for (const TimelineRow* row : m_rows)
        width = std::max(width, row->minimumSizeHint().width());
    return QSize(width, 0);
}

void Timeline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Row heights depend only on width, so a change of height alone leaves the rows where they
    // are.
    if (event->size().width() != event->oldSize().width())
        stack(0);
}

} // namespace Zozodadi
