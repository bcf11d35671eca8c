// The list's keyboard side: the current row, the arrows and keys acting on
// it (its menu too), the warm edge shown while the keys are on the list, and
// what assistive technology is told about the focus.
#include "Views/Window/LazyRows.h"

#include "Views/Shared/ItemFocus.h"
#include "Views/Window/Row.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>
#include <climits>

namespace Zozodadi {

namespace {

// The list is one accessible list whose focused child is the current row
// while the keys are on it. It counts every item of the list, made or not,
// and each row made stands at its item's place, so a screen reader hears
// the list's real length and where a row lies in it; a row not made yet has
// no element.
class LazyRowsAccessible : public QAccessibleWidget {
public:
    explicit LazyRowsAccessible(LazyRows* rows)
        : QAccessibleWidget(rows, QAccessible::List)
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!rows()->hasFocus())
            return nullptr;
        Row* current = rows()->row(rows()->current());
        return current ? QAccessible::queryAccessibleInterface(current) : nullptr;
    }

    int childCount() const override { return int(std::min<qsizetype>(rows()->count(), INT_MAX)); }

    QAccessibleInterface* child(int index) const override
    {
        Row* made = rows()->row(index);
        return made ? QAccessible::queryAccessibleInterface(made) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = child ? qobject_cast<const Row*>(child->object()) : nullptr;
        return row ? int(rows()->indexOf(row)) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (Row* made : rows()->rows()) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(made);
            if (made->isVisible() && row && row->rect().contains(x, y))
                return row;
        }
        return nullptr;
    }

private:
    LazyRows* rows() const { return static_cast<LazyRows*>(widget()); }
};

QAccessibleInterface* lazyRowsAccessibleFactory(const QString&, QObject* object)
{
    if (auto* rows = qobject_cast<LazyRows*>(object))
        return new LazyRowsAccessible(rows);
    return nullptr;
}

} // namespace

void LazyRows::installAccessibility()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(lazyRowsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void LazyRows::setCurrent(qsizetype index)
{
    index = std::clamp<qsizetype>(index, -1, m_count - 1);
    if (index == m_current)
        return;
    showFocus(m_current, false);
    m_current = index;
    showFocus(m_current, true);
}

bool LazyRows::focusShown() const
{
    return hasFocus() && m_keyed;
}

void LazyRows::showFocus(qsizetype index, bool shown)
{
    Row* made = row(index);
    if (!made)
        return;
    const bool focused = shown && focusShown();
    made->setFocusShown(focused);
    if (focused)
        ItemFocus::tell(made);
}

void LazyRows::move(int step)
{
    if (m_count == 0)
        return;
    const qsizetype next = std::clamp<qsizetype>(m_current + step, 0, m_count - 1);
    reveal(next);
    setCurrent(next);
}

void LazyRows::setMenuItem(const QString& item)
{
    m_menuItem = item;
}

void LazyRows::openMenu(qsizetype index)
{
    Row* made = reveal(index);
    if (!made)
        return;
    // Under the row, from its left edge: the row stays readable above the
    // menu.
    Q_EMIT menuRequested(index, made->mapToGlobal(QPoint(0, made->height())), true);
}

void LazyRows::requestItem(qsizetype index)
{
    if (!m_menuItem.isEmpty() && index >= 0 && index < m_count)
        Q_EMIT itemRequested(index);
}

void LazyRows::contextMenuEvent(QContextMenuEvent* event)
{
    // The platform's own menu event for the keys: some send it after the
    // key press, which has opened the menu already, some instead of it. A
    // click between rows asks for nothing.
    if (event->reason() == QContextMenuEvent::Keyboard && m_current >= 0 && !QApplication::activePopupWidget())
        openMenu(m_current);
    event->accept();
}

void LazyRows::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool menuKey
        = key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!m_keyed
        && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Space || key == Qt::Key_Return
            || key == Qt::Key_Enter || key == Qt::Key_Delete || menuKey)) {
        // The user is on the keys: the edge shows from now on, where the
        // current row was before the key moves it.
        m_keyed = true;
        showFocus(m_current, true);
    }
    if (menuKey) {
        if (!event->isAutoRepeat() && m_current >= 0 && m_current < m_count)
            openMenu(m_current);
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        move(-1);
        return;
    case Qt::Key_Delete:
        if (!event->isAutoRepeat() && !m_menuItem.isEmpty())
            requestItem(m_current);
        else
            QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        move(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && m_current >= 0 && m_current < m_count) {
            reveal(m_current);
            Q_EMIT activated(m_current);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LazyRows::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyed = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The focus comes back as it left.
        break;
    default:
        m_keyed = false;
    }
    if (m_count == 0)
        return;
    if (m_current < 0) {
        // The first row whose bottom lies in the view: focus moves no page.
        qsizetype first = 0;
        if (QScrollArea* area = followedArea()) {
            const int viewTop = mapFrom(area->viewport(), QPoint(0, 0)).y();
            while (first + 1 < m_count && m_tops[first] + m_heights[first] <= viewTop)
                ++first;
        }
        m_current = first;
    }
    if (m_keyed)
        reveal(m_current);
    if (Row* made = row(m_current))
        made->setFocusShown(focusShown());
    ItemFocus::tellAfterFocusIn(this, [this]() -> QWidget* { return focusShown() ? row(m_current) : nullptr; });
}

void LazyRows::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (Row* made = row(m_current))
        made->setFocusShown(false);
}

} // namespace Zozodadi
