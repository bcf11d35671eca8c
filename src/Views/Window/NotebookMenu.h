#pragma once

#include "Models/Contracts/Notebook.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <optional>

class QScrollBar;

namespace Zozodadi {

// The notebook picker's menu: one row per listed notebook, then whatever
// the picker adds after them (a separator and its commands). A list may
// hold a million notebooks, and a menu with a row for each would take
// minutes to open and spill off the screen in columns; this one makes only
// the rows that fit on the screen below the commands and shows the list
// through them, a window at a time. Whatever the count, it opens as fast,
// stays one column within the screen, and its commands are always in it.
//
// The window scrolls by the wheel, by the scroll bar beside the rows (only
// while the list is longer than they are), and by the keys: Down on the last
// row and Up on the first move it by one while notebooks lie beyond,
// Page Down and Page Up by a window, Home and End to the first and the last
// notebook. The rest is the menu's own: Up from the first notebook goes
// round to the last command, Down from the last notebook on to the first.
// The selected notebook's row carries `checkmark`.
class NotebookMenu : public QMenu {
    Q_OBJECT
public:
    NotebookMenu(QList<Notebook> notebooks, std::optional<QString> selectedID, QIcon checkmark, QWidget* parent);

    // Puts the rows before the menu's first entry, as many as fit in
    // `height` pixels with what the menu holds already, and no more than
    // there are notebooks. Call once, after the rest is added.
    void fitRows(int height);

    // The rows, in order, and the place in the list of the notebook the
    // first shows.
    const QList<QAction*>& rows() const { return m_rows; }
    qsizetype firstShown() const { return m_first; }
    // The place in the list of the notebook a row shows; none for another
    // entry.
    std::optional<qsizetype> notebookAt(const QAction* action) const;
    // Shows the window from `first` on (kept within the list).
    void scrollTo(qsizetype first);
    // Beside the rows while the list is longer than they are; else none.
    QScrollBar* scrollBar() const { return m_bar; }

Q_SIGNALS:
    // A notebook's row was chosen.
    void notebookChosen(const QString& id);

protected:
    void actionEvent(QActionEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Writes what the rows show for the window from m_first.
    void fill();
    // Makes the notebook at `index` the current entry, scrolled into view;
    // `row` is where it should stand when the window has to move.
    void makeCurrent(qsizetype index, qsizetype row);
    void placeScrollBar();

    const QList<Notebook> m_notebooks;
    const std::optional<QString> m_selectedID;
    const QIcon m_checkmark;
    // What a row without the checkmark carries: nothing drawn, but the
    // room of an icon, so that no row's text moves as the checked one
    // scrolls in and out of view.
    QIcon m_blank;
    QList<QAction*> m_rows;
    qsizetype m_first = 0;
    QScrollBar* m_bar = nullptr;
    // A row other than the last that changes is being filled: its changes
    // are laid out with the last one's.
    bool m_filling = false;
    // The part of a wheel's turn not yet scrolled.
    int m_wheel = 0;
};

} // namespace Zozodadi
