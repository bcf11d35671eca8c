#pragma once

#include "Views/Shared/KeyedList.h"
#include "Views/Window/Row.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QScrollArea;

namespace Zozodadi {

// The rows of a list on a scrolled page, made only near the part of the page
// in view, so a notebook of thousands of items opens and searches at once.
//
// The widget stands in the page's column as tall as all its rows: a row not
// made yet counts with the height of the first row at the same width, and
// one made counts with its own; when a row made above the view turns out
// taller or shorter, the page is scrolled by the difference, so nothing on
// screen jumps. Rows that leave the neighbourhood of the view are hidden and
// later filled again for others, so the number of row widgets stays that of
// a screen or two, whatever the list's length. Outside a scroll area every
// row is made.
//
// The list is one stop of the keyboard (KeyedList, with the keys that act):
// the arrows, Home and End move the current row, Space and Return activate
// it as a click does; the list takes as its current row the first in view
// as it takes the focus. The current row shows a warm edge while the list
// has the focus from the keyboard. A click activates its row and makes it
// the current one. A row's context menu is asked for with its index: by a
// right click on the row, or by the Menu key or Shift+F10 for the current
// row, at its place. A list whose rows have a menu names its item
// (setMenuItem): Delete asks for it on the current row without the menu,
// and each row offers the menu and the item to assistive technology as
// actions of its own. To assistive technology the list holds all its items,
// and each row made stands at its item's place.
class LazyRows : public KeyedListWidget<QWidget> {
    Q_OBJECT
public:
    using Make = std::function<Row*(QWidget* parent)>;
    // Shows the list's item `index` in a row made by Make.
    using Fill = std::function<void(Row* row, qsizetype index)>;

    LazyRows(Make make, Fill fill, QWidget* parent = nullptr);
    ~LazyRows() override;

    // The list now holds `count` items: the rows made are filled again.
    void reset(qsizetype count);
    qsizetype count() const override { return m_count; }

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // Pixels between rows.
    void setSpacing(int spacing);

    // The rows made for items, in the items' order.
    QList<Row*> rows() const;
    // The row of `index` when made, else null.
    Row* row(qsizetype index) const override;
    QList<qsizetype> madeItems() const override;
    // The index a row shows, -1 for none.
    qsizetype indexOf(const Row* row) const;
    // Makes the row of `index` if need be and scrolls the page just enough to
    // show it whole.
    Row* reveal(qsizetype index);

    // The one item of every row's context menu; empty: the rows have none.
    const QString& menuItem() const { return m_menuItem; }
    void setMenuItem(const QString& item);
    // Asks for the menu of the row of `index` at the row's place, as the
    // keys do, bringing the row into view first.
    void openMenu(qsizetype index);
    // Asks for the menu's item on the row of `index` without the menu.
    void requestItem(qsizetype index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A click on the row of `index`, or Space or Return on it.
    void activated(qsizetype index);
    // The row of `index` asks for its context menu at `global`; `byKeys`
    // when the keyboard or assistive technology asked, not the mouse.
    void menuRequested(qsizetype index, QPoint global, bool byKeys);
    // The menu's item is asked for on the row of `index`.
    void itemRequested(qsizetype index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void revealItem(qsizetype index) override { reveal(index); }
    qsizetype firstInView() const override;
    void showEdge(qsizetype index, bool shown) override;
    void activateItem(qsizetype index) override { Q_EMIT activated(index); }
    void openItemMenu(qsizetype index) override { openMenu(index); }
    void requestItemAction(qsizetype index) override { requestItem(index); }
    bool hasItemAction() const override { return !m_menuItem.isEmpty(); }

private:
    struct Range {
        qsizetype first = 0, last = -1;
        bool contains(qsizetype index) const { return index >= first && index <= last; }
    };

    // The scroll area whose view the rows follow, found anew each time (the
    // list may be placed after it was made).
    QScrollArea* followedArea();
    // The items near the view (or all of them outside a scroll area).
    Range nearView(int reachFactor);
    // Makes the rows near the view, lets go of those far from it and places
    // them all.
    void fill();
    void scheduleFill();
    Row* take(qsizetype index);
    void release(qsizetype index);
    void refill(Row* row, qsizetype index);
    int estimate(int width) const;
    int measure(Row* row) const;
    void recomputeTops();
    void place();

    const Make m_make;
    const Fill m_fill;
    qsizetype m_count = 0;
    qreal m_scale = 1;
    int m_spacing = 0;
    std::map<qsizetype, Row*> m_made;
    QList<Row*> m_spare;
    // Per item: its height (measured once made, else estimated) and top.
    QList<int> m_heights;
    QList<int> m_tops;
    int m_total = 0;
    int m_width = -1;
    // A row never shown, filled with the first item to estimate the others.
    Row* m_probe = nullptr;
    mutable int m_estimateWidth = -1;
    mutable int m_estimate = 0;
    QString m_menuItem;
    QPointer<QScrollArea> m_area;
    bool m_filling = false;
    bool m_fillQueued = false;
};

} // namespace Zozodadi
