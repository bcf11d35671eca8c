#pragma once

#include "Views/Shared/KeyedList.h"

#include <QList>
#include <QScrollArea>

namespace Zozodadi {

// A scroll area over a column of items made only near the view (the chat's
// messages, a source's passages), which is one stop of the keyboard as the
// program's other lists are (KeyedList, without the keys that act): the
// arrows walk a current item up and down, Home and End to the first and the
// last, bringing it into view, made if need be, and the current item shows
// the focus edge while the keyboard is on it.
//
// An item's own stops (its text, which the keys then select and copy, its
// buttons, its chips) are entered from the area: Tab goes from the area to
// the current item's first stop, through its stops in order, and from the
// last one on past the area; Shift+Tab walks the same way back, into the
// current item's last stop from past the area and out to the area from its
// first. The keyboard so reaches every item of a long list, made or not,
// without a stop for each. A click in an item makes it the current one.
class ItemArea : public KeyedListWidget<QScrollArea> {
    Q_OBJECT
public:
    // What the area asks of the column it scrolls, its widget.
    class Column {
    public:
        virtual ~Column() = default;
        virtual qsizetype itemCount() const = 0;
        // The row of `index` while it is made, else null.
        virtual QWidget* madeItem(qsizetype index) const = 0;
        // Where the item of `index` stands in the column, made or not.
        virtual QRect itemRect(qsizetype index) const = 0;
        // The first item that reaches `y` or lies below it.
        virtual qsizetype itemReaching(int y) const = 0;
        // Makes the item of `index` if need be.
        virtual void makeItem(qsizetype index) = 0;
        // The stops of the made item of `index`, in the keyboard's order.
        virtual QList<QWidget*> stopsOf(qsizetype index) const = 0;
    };

    explicit ItemArea(QWidget* parent = nullptr);
    ~ItemArea() override;

    // `column` is the area's widget (setWidget()), or becomes it.
    void setColumn(Column* column, QWidget* widget);

    qsizetype count() const override;
    QWidget* row(qsizetype index) const override;
    QList<qsizetype> madeItems() const override;

    // The item made and current whose stop holds the focus, -1 for none.
    qsizetype enteredItem() const;

protected:
    void revealItem(qsizetype index) override;
    qsizetype firstInView() const override;
    void showEdge(qsizetype index, bool shown) override;

    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The focus moved somewhere in the application.
    void followFocus(QWidget* now);
    // The item the made widget `inside` belongs to, -1 for none.
    qsizetype itemHolding(const QWidget* inside) const;
    // Gives `stop` the focus from the keyboard.
    void enter(QWidget* stop, Qt::FocusReason reason);
    // The first stop past the area in the window's keyboard order.
    QWidget* stopAfter() const;
    bool edgeNow() const;

    Column* m_column = nullptr;
    // The edge round the current item, over what it shows.
    QWidget* m_edge;
    // The focus is in a stop of the current item, put there by the keys.
    bool m_keyedInside = false;
    // The area takes the focus back from its current item's first stop.
    bool m_backFromInside = false;
};

} // namespace Zozodadi
