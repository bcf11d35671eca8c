/*
 * Backs ItemArea's keyboard walk with a LazyColumn: each item is a column entry, whose place comes
 * from the built widget while it is visible and otherwise from the column's tops and heights, and
 * whose stops come from the Stops callback.
 */
#include "Views/Shared/ColumnArea.h"

#include "Views/Shared/LazyColumn.h"

namespace Zozodadi {

ColumnArea::ColumnArea(QWidget* parent, qreal scale, Stops stops)
    : ItemArea(parent)
    , m_stops(std::move(stops))
{
    LazyColumn::dressArea(this, scale);
    m_column = new LazyColumn(this);
    m_column->setAutoFillBackground(false);
}

ColumnArea::~ColumnArea() = default;

qsizetype ColumnArea::count() const
{
    return m_column->count();
}

QWidget* ColumnArea::row(qsizetype index) const
{
    return m_column->entry(index);
}

QList<qsizetype> ColumnArea::madeItems() const
{
    QList<qsizetype> made;
    for (qsizetype i = 0; i < m_column->count(); ++i) {
        if (m_column->entry(i))
            made.append(i);
    }
    return made;
}

QRect ColumnArea::itemRect(qsizetype index) const
{
    // A built but hidden entry falls back to the computed rectangle.
    if (const QWidget* built = m_column->entry(index); built && built->isVisible())
        return built->geometry();
    return QRect(0, m_column->top(index), m_column->width(), m_column->entryHeight(index));
}

qsizetype ColumnArea::itemReaching(int y) const
{
    // The tops stand in order: the first whose foot lies past `y`.
    qsizetype low = 0, high = m_column->count();
    // With tops 0, 50, 120 and heights 50, 70, 40, y = 60 returns 1; a y past every foot returns
    // count().
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (m_column->top(middle) + m_column->entryHeight(middle) <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void ColumnArea::makeItem(qsizetype index)
{
    m_column->build(index);
}

QList<QWidget*> ColumnArea::stopsOf(qsizetype index) const
{
    QWidget* built = m_column->entry(index);
    // An entry not yet built has no stops.
    return built ? m_stops(built) : QList<QWidget*> {};
}

} // namespace Zozodadi
