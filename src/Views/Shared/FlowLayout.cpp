/*
 * Flows items into rows. arrange() is a pure function over sizes; arrangeItems feeds it the size
 * hints of the items not empty, with the spacing scaled by designScale of the parent widget.
 * heightForWidth, sizeHint and setGeometry all go through it, so they place items alike. Empty
 * items take no position and no gap. The layout owns its items and deletes them when destroyed.
 */
#include "Views/Shared/FlowLayout.h"

#include "Views/Styles/ReporterCanvas.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSizeF>& sizes, qreal spacing, std::optional<qreal> width)
{
    // No width is treated as infinite, so nothing ever wraps.
    const qreal available = width.value_or(qInf());
    Arrangement result;
    qreal x = 0, rowTop = 0, rowHeight = 0, widest = 0;
    for (const QSizeF& size : sizes) {
        // Sizes 40, 40 and 40 wide, spacing 10, width 100: items go at x 0 and 50; the third would
        // end at 140, so it starts a row at y = rowHeight + 10, and the size is 90 wide.
        if (x > 0 && x + size.width() > available) {
            x = 0;
            rowTop += rowHeight + spacing;
            rowHeight = 0;
        }
        result.origins.append(QPointF(x, rowTop));
        // x carries the trailing gap, which is why widest subtracts it again.
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
        widest = std::max(widest, x - spacing);
    }
    result.size = QSizeF(widest, rowTop + rowHeight);
    return result;
}

FlowLayout::FlowLayout(QWidget* parent, qreal spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Each taken item is deleted here, since the layout owns them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which ends callers' iteration over items.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem*> FlowLayout::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

FlowLayout::Arrangement FlowLayout::arrangeItems(std::optional<qreal> width) const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : shownItems())
        sizes.append(QSizeF(item->sizeHint()));
    // m_spacing is in design units; the gap in pixels grows with the parent's design scale.
    return arrange(sizes, m_spacing * designScale(parentWidget()), width);
}

static QSize outward(const QSizeF& size)
{
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Margins come off the given width before arranging, then go back onto the height.
    const int inner = width - margins.left() - margins.right();
    return outward(arrangeItems(inner).size).height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // With no width every item sits in one row, so the hint is that row's width.
    return outward(arrangeItems(std::nullopt).size).grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    // Items are never shrunk: the layout is at least as wide as its widest
    // item; the height follows the width given (heightForWidth).
    QSize least;
    for (QLayoutItem* item : shownItems())
        least = least.expandedTo(item->sizeHint());
    return least.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> items = shownItems();
    // Origins line up with `items` by index, because arrangeItems reads the same shownItems list.
    const Arrangement arrangement = arrangeItems(inner.width());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QPointF origin = arrangement.origins.at(i);
        const QPoint topLeft(inner.left() + qRound(origin.x()), inner.top() + qRound(origin.y()));
        // Each item keeps its size hint and is never stretched; only its origin is rounded to
        // whole pixels.
        items.at(i)->setGeometry(QRect(topLeft, items.at(i)->sizeHint()));
    }
}

} // namespace Zozodadi
