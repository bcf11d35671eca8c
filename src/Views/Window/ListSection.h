#pragma once

#include "Models/NotebookFocus.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Window/LazyRows.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;

namespace Zozodadi {

class NotebookSession;
class SessionFollow;

// A label of plain text in `colour` that wraps at word boundaries, as the
// lists and the add-link sheet set their notes and errors.
QLabel* wrappingLabel(const QString& text, const QColor& colour, QWidget* parent);

// What the lists of the paper share: they show the model's current session
// and follow it when it is replaced, holding no pointer to a replaced one;
// they call `onOpen` after a row or control of theirs has set the session's
// focus; and they draw at a design scale the page gives them.
//
// The section is a column (spacing 8 units) that the subclass fills; it
// redraws from the session on every change the subclass names. Its rows
// are made only near the page's view, so a list of thousands costs what a
// screenful does; they answer a click, or Space or Return while the list has
// the keyboard's focus, by setting the focus the subclass names and then
// calling `onOpen`, also when the focus does not change. An
// `onOpen` must not delete the section while it runs (it runs inside the
// click that chose the row): a page that drops its lists does so later.
class ListSection : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void()>;

    static constexpr qreal spacing = 8;
    static constexpr qreal rowSpacing = 2;

    qreal scale() const { return m_scale; }
    // Design units to pixels: 1 in a window of its own, the canvas scale on
    // the recorder face.
    void setScale(qreal scale);

    // The list, when one of its rows stands for the session's focus: that
    // row made the one the keys act on. Null otherwise.
    LazyRows* listAtFocus();

protected:
    ListSection(const ViewEnvironment& environment, OpenAction onOpen, QWidget* parent);

    // The current session, or none; never keep it beyond the call.
    std::shared_ptr<NotebookSession> session() const;
    using Change = void (NotebookSession::*)();
    // The signals of a session that change what the section shows.
    virtual QList<Change> changes() const = 0;
    // Shows the current session's state, or the empty list without one.
    virtual void sync() = 0;
    // Sets sizes and faces for scale().
    virtual void applyScale() = 0;
    // The focus a click on the row at `index` sets; none when the row
    // stands for nothing (any more).
    virtual std::optional<NotebookFocus> focusOf(qsizetype index) const = 0;
    // What the one item of a row's context menu does to the session, bound
    // to the item the row at `index` stands for now (so a row filled again
    // while the menu is open changes nothing); none when the row stands for
    // nothing (any more).
    using RowAction = std::function<void(NotebookSession&)>;
    virtual std::optional<RowAction> menuAction(qsizetype index) const = 0;
    // The list's rows, made as they near the page's view (LazyRows), named
    // `name` for screen readers: a click, or Space or Return on the current
    // row, sets focusOf(index) and then calls `onOpen`. A row's context menu
    // holds the one item `menuItem`, which runs menuAction(index); Delete on
    // the current row, or the item asked for by assistive technology, runs
    // it at once, as the menu's item does.
    LazyRows* makeRows(
        const QString& name, const QString& menuItem, LazyRows::Make make, LazyRows::Fill fill, QWidget* parent);
    // Starts following the current session; the subclass calls it once it
    // is built.
    void followSession();

    void open() const;
    // Shows or hides the whole section, taking its place in the page's
    // column or giving it up. A section without a parent is not shown as a
    // window of its own: the choice waits until it is placed.
    void setPresent(bool present);

    bool event(QEvent* event) override;

    const ViewEnvironment& environment() const { return m_environment; }
    QVBoxLayout* column() const { return m_column; }
    // A rounded whole number of pixels for a design length.
    int pixels(qreal units) const { return qRound(units * m_scale); }

private:
    void choose(qsizetype index);
    void runItem(qsizetype index);
    // A menu of one item at `global` that runs `action` on the current
    // session when chosen, provided that session is still the one the menu
    // was opened over; it goes when it closes. Opened `byKeys`, its item is
    // the active one, so Return chooses it.
    QMenu* popUpMenu(QPoint global, const QString& item, RowAction action, bool byKeys);

    const ViewEnvironment m_environment;
    const OpenAction m_onOpen;
    QVBoxLayout* m_column;
    SessionFollow* m_follow;
    qreal m_scale = 1;
    bool m_present = true;
    QPointer<LazyRows> m_rows;
};

} // namespace Zozodadi
