#include "Views/Shared/KeyedList.h"

#include "Views/Shared/ItemFocus.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace Zozodadi {

namespace {

// The list is one accessible list of all its items, made or not; a row made
// stands at its item's place, and the current item's row is the focused
// child while the list has the focus. A row not made has no element.
class KeyedListAccessible : public QAccessibleWidget {
public:
    KeyedListAccessible(QWidget* widget, const KeyedList* list)
        : QAccessibleWidget(widget, QAccessible::List)
        , m_list(list)
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!widget()->hasFocus())
            return nullptr;
        QWidget* current = m_list->row(m_list->current());
        return current ? QAccessible::queryAccessibleInterface(current) : nullptr;
    }

    int childCount() const override { return int(std::min<qsizetype>(m_list->count(), INT_MAX)); }

    QAccessibleInterface* child(int index) const override
    {
        QWidget* made = m_list->row(index);
        return made ? QAccessible::queryAccessibleInterface(made) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
        return row ? int(m_list->itemOf(row)) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (const qsizetype index : m_list->madeItems()) {
            QWidget* made = m_list->row(index);
            QAccessibleInterface* row = made ? QAccessible::queryAccessibleInterface(made) : nullptr;
            if (row && made->isVisible() && row->rect().contains(x, y))
                return row;
        }
        return nullptr;
    }

private:
    const KeyedList* m_list;
};

// Asked by class name, most derived first: the list's own class comes
// before any its widget class would be told as.
QAccessibleInterface* keyedListAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    const auto* list = widget ? dynamic_cast<const KeyedList*>(widget) : nullptr;
    return list ? new KeyedListAccessible(widget, list) : nullptr;
}

bool isWalk(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
}

bool isActivation(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isMenuKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

} // namespace

KeyedList::KeyedList(QWidget* list, Keys keys, Start start)
    : m_list(list)
    , m_keys(keys)
    , m_start(start)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(keyedListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

KeyedList::~KeyedList() = default;

void KeyedList::setCurrent(qsizetype index)
{
    index = std::clamp<qsizetype>(index, -1, count() - 1);
    if (index == m_current)
        return;
    showEdge(m_current, false);
    m_current = index;
    showCurrent();
}

bool KeyedList::edgeShown() const
{
    return m_current >= 0 && m_list->hasFocus() && m_keyed;
}

bool KeyedList::isFocusedRow(const QWidget* shown) const
{
    return shown && m_list->hasFocus() && row(m_current) == shown;
}

qsizetype KeyedList::itemOf(const QWidget* shown) const
{
    for (const qsizetype index : madeItems()) {
        if (row(index) == shown)
            return index;
    }
    return -1;
}

void KeyedList::showCurrent(bool focusArriving)
{
    showEdge(m_current, edgeShown());
    if (focusArriving) {
        ItemFocus::tellAfterFocusIn(m_list, [this]() -> QWidget* { return row(m_current); });
        return;
    }
    if (QWidget* current = row(m_current); current && m_list->hasFocus())
        ItemFocus::tell(current);
}

void KeyedList::move(qsizetype next)
{
    revealItem(next);
    setCurrent(next);
}

bool KeyedList::keyPress(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool walk = m_keys.testFlag(Key::walk) && plain && isWalk(key);
    const bool act = m_keys.testFlag(Key::act)
        && ((plain && (isActivation(key) || (key == Qt::Key_Delete && hasItemAction()))) || isMenuKey(event));
    if (!walk && !act)
        return false;
    // The user is on the keys: the edge shows from now on, where the
    // current item was before the key moves it, and so does the focus
    // anywhere in the window.
    m_list->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (!m_keyed) {
        m_keyed = true;
        showCurrent();
    }
    const qsizetype items = count();
    if (items == 0)
        return true;
    if (walk) {
        if (key == Qt::Key_Home)
            move(0);
        else if (key == Qt::Key_End)
            move(items - 1);
        else if (m_current < 0)
            move(firstInView());
        else
            move(std::clamp<qsizetype>(m_current + (key == Qt::Key_Down ? 1 : -1), 0, items - 1));
        return true;
    }
    if (event->isAutoRepeat() || m_current < 0 || m_current >= items)
        return true;
    if (isMenuKey(event)) {
        openItemMenu(m_current);
    } else if (key == Qt::Key_Delete) {
        requestItemAction(m_current);
    } else {
        revealItem(m_current);
        activateItem(m_current);
    }
    return true;
}

void KeyedList::focusIn(QFocusEvent* event)
{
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
    if (count() == 0)
        return;
    if (m_current < 0 && m_start == Start::onFocus) {
        // The first item in view: the focus moves no page.
        m_current = firstInView();
    }
    if (m_keyed && m_current >= 0)
        revealItem(m_current);
    showCurrent(true);
}

void KeyedList::focusOut()
{
    showEdge(m_current, false);
}

} // namespace Zozodadi
