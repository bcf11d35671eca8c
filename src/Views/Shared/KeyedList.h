#pragma once

#include <QFlags>
#include <QList>
#include <QtGlobal>
#include <utility>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace Zozodadi {

// The keyboard's and assistive technology's side of a long list whose rows
// are made only near the view, as the notebook's lists and a mission's log
// are: mixed into the list's widget, which makes and places the rows.
//
// The list is one stop of the keyboard with a current item the keys act on.
// The arrows move it up and down, Home and End to the first and the last
// item, bringing its row into view, made if need be. A list that has none
// yet takes the first item in view: as it takes the focus, or at the first
// of those keys (Start). With the `act` keys, Space, Return and Enter
// activate the current item, the Menu key and Shift+F10 ask for its context
// menu, and Delete for the menu's item.
//
// The current item's row shows the focus edge while the list has the focus
// from the keyboard: Tab, a shortcut, or one of its keys pressed in it (a
// window that hands the list its focus on its own, or a click, shows no
// edge until then); such a key is the keyboard in use in its window too.
//
// To assistive technology the list is one list that counts every item, made
// or not; each row made stands at its item's place, and the current item's
// row is the list's focused child while the list has the focus, told at
// each move.
class KeyedList {
public:
    enum class Key {
        // Up, Down, Home, End.
        walk = 0x1,
        // Space, Return, Enter; the Menu key, Shift+F10; Delete.
        act = 0x2,
    };
    Q_DECLARE_FLAGS(Keys, Key)

    // When a list without a current item takes one.
    enum class Start { onFocus, onFirstKey };

    virtual ~KeyedList();
    KeyedList(const KeyedList&) = delete;
    KeyedList& operator=(const KeyedList&) = delete;

    // The item the keys act on; -1: none yet.
    qsizetype current() const { return m_current; }
    // Makes `index` (within the list, -1 for none) the current item.
    void setCurrent(qsizetype index);
    // Whether the current item's row shows the focus edge now.
    bool edgeShown() const;
    // Whether `shown` is the current item's row while the list has the
    // focus: what a screen reader is told is focused.
    bool isFocusedRow(const QWidget* shown) const;

    // What the list holds: every item, and the rows made for some.
    virtual qsizetype count() const = 0;
    // The row of `index` while it is made, else null.
    virtual QWidget* row(qsizetype index) const = 0;
    // The items whose rows are made now, in order.
    virtual QList<qsizetype> madeItems() const = 0;
    // The item the row `shown` stands for, -1 for none.
    qsizetype itemOf(const QWidget* shown) const;

protected:
    KeyedList(QWidget* list, Keys keys, Start start);

    // The list's handlers pass their events on (KeyedListWidget does):
    // true when the key was the list's.
    bool keyPress(QKeyEvent* event);
    void focusIn(QFocusEvent* event);
    void focusOut();

    // Makes the row of `index` if need be and scrolls just enough to show it
    // whole.
    virtual void revealItem(qsizetype index) = 0;
    // The first item whose row reaches into the view.
    virtual qsizetype firstInView() const = 0;
    // Shows or takes away the edge on the row of `index` (it may not be
    // made).
    virtual void showEdge(qsizetype index, bool shown) = 0;
    // The `act` keys on the current item.
    virtual void activateItem(qsizetype) { }
    virtual void openItemMenu(qsizetype) { }
    virtual void requestItemAction(qsizetype) { }
    // Whether Delete asks for something on this list's items.
    virtual bool hasItemAction() const { return false; }

private:
    void move(qsizetype next);
    // Shows the current item's edge as it stands and tells a screen reader
    // of it while the list has the focus; as the list takes the focus
    // (`focusArriving`), once Qt has told the list's own.
    void showCurrent(bool focusArriving = false);

    QWidget* m_list;
    const Keys m_keys;
    const Start m_start;
    qsizetype m_current = -1;
    // Whether the focus came from the keyboard, so the edge shows.
    bool m_keyed = false;
};

// A list's widget, of the widget class `Widget`, with the keys and the
// focus of a KeyedList: a key goes to the list first and to the widget only
// when it is none of the list's, and the list hears of the focus coming and
// going once the widget has.
template <class Widget> class KeyedListWidget : public Widget, public KeyedList {
protected:
    // `arguments` go to the widget.
    template <class... Arguments>
    KeyedListWidget(Keys keys, Start start, Arguments&&... arguments)
        : Widget(std::forward<Arguments>(arguments)...)
        , KeyedList(this, keys, start)
    {
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!keyPress(event))
            Widget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        Widget::focusInEvent(event);
        focusIn(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Widget::focusOutEvent(event);
        focusOut();
    }
};

} // namespace Zozodadi

Q_DECLARE_OPERATORS_FOR_FLAGS(Zozodadi::KeyedList::Keys)
