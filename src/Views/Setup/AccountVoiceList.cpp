/*
 * The scrolling list of the account voice picker. The list turns plain arrow keys into moves of
 * the picker's current row and Space, Return and Enter into choosing it. Two accessible interfaces
 * show the list to a screen reader as a list and each row as a list item. The rows and the current
 * index are read from the picker each time, and no copy is kept here. The surrounding area paints
 * a recess, sizes the list to a whole number of rows and holds a spinner centred over it.
 */
#include "Views/Setup/AccountVoiceList.h"

#include "Views/Setup/AccountVoiceRow.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Zozodadi {

AccountVoicePicker::VoiceList::VoiceList(AccountVoicePicker* picker, QWidget* parent)
    : QScrollArea(parent)
    , m_picker(picker)
{
    setAccessibleName(AccountVoicePicker::listName);
    setFocusPolicy(Qt::NoFocus);
}

void AccountVoicePicker::VoiceList::keyPressEvent(QKeyEvent* event)
{
    // Only the keypad modifier may be held. Shift+Down or Ctrl+Return become Key_unknown and fall
    // through to the scroll area's own handling.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Up:
        m_picker->moveCurrent(-1);
        return;
    case Qt::Key_Down:
        m_picker->moveCurrent(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key chooses once, not at every repeat.
        if (!event->isAutoRepeat())
            m_picker->chooseCurrent();
        return;
    default:
        // Every other key, and any modified one, keeps QScrollArea's scrolling.
        QScrollArea::keyPressEvent(event);
    }
}

void AccountVoicePicker::VoiceList::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    m_picker->showCurrent(true);
}

void AccountVoicePicker::VoiceList::focusOutEvent(QFocusEvent* event)
{
    QScrollArea::focusOutEvent(event);
    m_picker->showCurrent();
}

// To a screen reader the list is a list of its rows, the current one its
// focused child while the keys are on it.
class AccountVoicePicker::ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(VoiceList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    int childCount() const override { return int(rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // An index out of range gives null instead of reading past the rows.
        return index >= 0 && index < rows().size() ? QAccessible::queryAccessibleInterface(rows()[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A child that is not a row casts to null, which indexOf does not find, so -1 results.
        return child ? int(rows().indexOf(dynamic_cast<AccountVoiceRow*>(child->object()))) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const AccountVoicePicker* picker = list()->picker();
        // A row is reported as focused only while the list has the keys and some row is current; a
        // negative index means no row is current.
        if (!widget()->hasFocus() || picker->m_current < 0)
            return nullptr;
        return child(int(picker->m_current));
    }

private:
    VoiceList* list() const { return static_cast<VoiceList*>(widget()); }
    const QList<AccountVoiceRow*>& rows() const { return list()->picker()->m_rows; }
};

// A row is an item of the list, selected while its voice is the chosen one,
// whose press chooses it.
class AccountVoicePicker::RowAccessible : public QAccessibleWidget {
public:
    RowAccessible(AccountVoiceRow* row, VoiceList* list)
        : QAccessibleWidget(row, QAccessible::ListItem)
        , m_list(list)
    {
    }

    // The parent is the list itself, skipping the content widget and viewport that own the row, so
    // the tree goes straight from list to item.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isChecked();
        // m_list is a QPointer: once the list is gone, no row is reported as focused.
        state.focused = m_list && m_list->hasFocus() && row()->isCurrent();
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        // An empty onChosen makes the press do nothing.
        if (name == pressAction() && row()->onChosen)
            row()->onChosen();
    }

private:
    AccountVoiceRow* row() const { return static_cast<AccountVoiceRow*>(widget()); }
    QPointer<VoiceList> m_list;
};

QAccessibleInterface* AccountVoicePicker::accessibleFor(const QString&, QObject* object)
{
    if (auto* list = dynamic_cast<VoiceList*>(object))
        return new ListAccessible(list);
    if (auto* row = dynamic_cast<AccountVoiceRow*>(object)) {
        // A row sits in the content widget, which sits in the viewport, which sits in the scroll
        // area. A row outside any VoiceList gets null here, and with it Qt's default interface.
        for (QObject* up = row->parent(); up; up = up->parent()) {
            if (auto* list = dynamic_cast<VoiceList*>(up))
                return new RowAccessible(row, list);
        }
    }
    return nullptr;
}

AccountVoicePicker::ListArea::ListArea(AccountVoicePicker* picker, SymbolIcons& icons)
    : QWidget(picker)
{
    const qreal s = designScale(picker);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(qRound(fewestListHeight * s));
    scroll = new VoiceList(picker, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyScrollBarLook(scroll->verticalScrollBar(), s);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto* content = new QWidget;
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The trailing stretch keeps rows at the top. It also means a count above one is the only case
    // with a first row.
    rows->addStretch(1);
    scroll->setWidget(content);
    // The recess shows through (setWidget() makes the content opaque).
    content->setAutoFillBackground(false);
    spinner = new Spinner(icons, Spinner::Size::regular, this);
    spinner->setScale(s);
    spinner->hide();
}

void AccountVoicePicker::ListArea::place()
{
    const QLayoutItem* first = rows->count() > 1 ? rows->itemAt(0) : nullptr;
    const int row = first && first->widget() ? first->widget()->sizeHint().height() : 0;
    // Example: a height of 250 with 48-pixel rows shows 5 rows in 240 pixels, centred 5 pixels
    // down. A height of 40, smaller than a row, shows the full height.
    const int shown = row > 0 && height() >= row ? height() / row * row : height();
    scroll->setGeometry(0, (height() - shown) / 2, width(), shown);
    if (row > 0)
        scroll->verticalScrollBar()->setSingleStep(row);
}

void AccountVoicePicker::ListArea::resizeEvent(QResizeEvent*)
{
    place();
    const QSize side = spinner->sizeHint();
    spinner->setGeometry(QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side));
}

void AccountVoicePicker::ListArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The recess is painted on the area itself. The viewport and content do not fill their
    // background, so it shows through behind the rows.
    ReporterTextFieldStyle::paintRecess(painter, QRectF(rect()), designScale(this));
}

} // namespace Zozodadi
