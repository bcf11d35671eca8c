#pragma once

#include "Views/Shared/ItemArea.h"

#include <functional>

namespace Zozodadi {

class LazyColumn;

// A column of entries built near the view (LazyColumn) in a scroll area the
// keyboard walks entry by entry and enters (ItemArea): a source's passages.
class ColumnArea : public ItemArea {
    Q_OBJECT
public:
    // The stops of a built entry, in the keyboard's order.
    using Stops = std::function<QList<QWidget*>(QWidget* entry)>;

    // On the paper, as LazyColumn::inScrollArea() makes its area.
    ColumnArea(QWidget* parent, qreal scale, Stops stops);
    ~ColumnArea() override;

    LazyColumn* column() const { return m_column; }

    qsizetype count() const override;
    QWidget* row(qsizetype index) const override;
    QList<qsizetype> madeItems() const override;

protected:
    QRect itemRect(qsizetype index) const override;
    qsizetype itemReaching(int y) const override;
    void makeItem(qsizetype index) override;
    QList<QWidget*> stopsOf(qsizetype index) const override;

private:
    LazyColumn* m_column;
    Stops m_stops;
};

} // namespace Zozodadi
