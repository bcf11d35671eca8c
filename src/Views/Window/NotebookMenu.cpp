#include "Views/Window/NotebookMenu.h"

#include "Views/Shared/OutsideText.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QAccessible>
#include <QActionEvent>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace Zozodadi {

namespace {

// The side of a row's icon, as the menu draws it.
constexpr int iconSide = 16;
// Between the scroll bar and the menu's edge.
constexpr int barInset = 4;

} // namespace

NotebookMenu::NotebookMenu(QList<Notebook> notebooks, std::optional<QString> selectedID, QIcon checkmark,
    QWidget* parent)
    : QMenu(parent)
    , m_notebooks(std::move(notebooks))
    , m_selectedID(std::move(selectedID))
    , m_checkmark(std::move(checkmark))
{
    QPixmap blank(iconSide, iconSide);
    blank.fill(Qt::transparent);
    m_blank = QIcon(blank);
}

void NotebookMenu::fitRows(int height)
{
    if (m_notebooks.isEmpty() || !m_rows.isEmpty())
        return;
    QAction* before = actions().value(0);
    const auto addRow = [this, before] {
        auto* row = new QAction(this);
        connect(row, &QAction::triggered, this, [this, row] {
            if (const std::optional<qsizetype> index = notebookAt(row))
                Q_EMIT notebookChosen(m_notebooks.at(*index).id);
        });
        row->setIcon(m_blank);
        m_rows.append(row);
        return row;
    };
    // Two rows, to learn what a row takes (the first also brings out the
    // separator after it, which the menu hides while it leads); then as
    // many as fit.
    insertAction(before, addRow());
    if (m_notebooks.size() > 1) {
        const int withOne = sizeHint().height();
        insertAction(before, addRow());
        const int withTwo = sizeHint().height();
        const qsizetype fit = 2 + std::max(0, height - withTwo) / std::max(1, withTwo - withOne);
        QList<QAction*> more;
        for (qsizetype i = 2; i < std::min(m_notebooks.size(), fit); ++i)
            more.append(addRow());
        insertActions(before, more);
    }
    const qsizetype count = m_rows.size();

    if (count < m_notebooks.size()) {
        m_bar = new QScrollBar(Qt::Vertical, this);
        applyScrollBarLook(m_bar, 1);
        m_bar->setRange(0, int(m_notebooks.size() - count));
        m_bar->setPageStep(int(count));
        m_bar->setFocusPolicy(Qt::NoFocus);
        connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) { scrollTo(value); });
        // The rows' text stays clear of the bar.
        const QMargins margins = contentsMargins();
        setContentsMargins(margins.left(), margins.top(),
            margins.right() + m_bar->sizeHint().width() + barInset, margins.bottom());
    }
    fill();
    if (m_bar) {
        // As wide as the widest row any window may show (each is cut at
        // menuEntryWidth), so that the menu keeps its width as it scrolls.
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QAction* action : actions())
            widest = std::max(widest, metrics.horizontalAdvance(action->text()));
        const int least = minimumWidth();
        setMinimumWidth(0);
        setMinimumWidth(std::max(least, sizeHint().width() - widest + OutsideText::menuEntryWidth));
    }
}

std::optional<qsizetype> NotebookMenu::notebookAt(const QAction* action) const
{
    const qsizetype row = m_rows.indexOf(action);
    if (row < 0)
        return std::nullopt;
    return m_first + row;
}

void NotebookMenu::scrollTo(qsizetype first)
{
    first = std::clamp<qsizetype>(first, 0, m_notebooks.size() - m_rows.size());
    if (first == m_first || m_rows.isEmpty())
        return;
    m_first = first;
    fill();
}

void NotebookMenu::fill()
{
    struct Change {
        QAction* row;
        QString text;
        bool checked;
    };
    QList<Change> changes;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const Notebook& notebook = m_notebooks.at(m_first + row);
        QAction* action = m_rows.at(row);
        const bool checked = notebook.id == m_selectedID;
        const QString text = OutsideText::menuEntry(notebook.title, font());
        if (action->text() != text || action->isIconVisibleInMenu() != checked)
            changes.append({ action, text, checked });
    }
    // The menu lays itself out whole at each change of a row: the changes
    // of all rows but the last are held back (actionEvent), and the last
    // row's lays them out together.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const Change& change = changes.at(i);
        m_filling = i + 1 < changes.size();
        change.row->setText(change.text);
        change.row->setIcon(change.checked ? m_checkmark : m_blank);
        change.row->setIconVisibleInMenu(change.checked);
    }
    m_filling = false;
    if (m_bar)
        m_bar->setValue(int(m_first));
    update();
}

void NotebookMenu::actionEvent(QActionEvent* event)
{
    if (m_filling && event->type() == QEvent::ActionChanged)
        return;
    QMenu::actionEvent(event);
}

void NotebookMenu::makeCurrent(qsizetype index, qsizetype row)
{
    const qsizetype shown = m_rows.size();
    if (index < m_first || index >= m_first + shown)
        scrollTo(index - row);
    QAction* current = m_rows.at(index - m_first);
    const bool moved = activeAction() != current;
    setActiveAction(current);
    // The row stayed and its notebook changed: a screen reader is told
    // of it as of a move, which the menu tells by itself.
    if (!moved && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(int(actions().indexOf(current)));
        QAccessible::updateAccessibility(&focus);
    }
}

void NotebookMenu::keyPressEvent(QKeyEvent* event)
{
    const qsizetype count = m_notebooks.size();
    const qsizetype shown = m_rows.size();
    const qsizetype row = m_rows.indexOf(activeAction());
    const qsizetype current = row < 0 ? -1 : m_first + row;
    switch (event->key()) {
    case Qt::Key_Down:
        if (row == shown - 1 && current + 1 < count) {
            makeCurrent(current + 1, row);
            return;
        }
        break;
    case Qt::Key_Up:
        if (row == 0 && current > 0) {
            makeCurrent(current - 1, row);
            return;
        }
        break;
    case Qt::Key_PageDown:
        if (row >= 0) {
            makeCurrent(std::min(count - 1, current + shown), row);
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (row >= 0) {
            makeCurrent(std::max<qsizetype>(0, current - shown), row);
            return;
        }
        break;
    case Qt::Key_Home:
        if (shown > 0) {
            makeCurrent(0, 0);
            return;
        }
        break;
    case Qt::Key_End:
        if (shown > 0) {
            makeCurrent(count - 1, shown - 1);
            return;
        }
        break;
    default:
        break;
    }
    QMenu::keyPressEvent(event);
}

void NotebookMenu::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_bar)
        return;
    m_wheel += event->angleDelta().y();
    const int notches = m_wheel / QWheelEvent::DefaultDeltasPerStep;
    m_wheel -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        scrollTo(m_first - qsizetype(notches) * QApplication::wheelScrollLines());
}

void NotebookMenu::resizeEvent(QResizeEvent* event)
{
    QMenu::resizeEvent(event);
    placeScrollBar();
}

void NotebookMenu::placeScrollBar()
{
    if (!m_bar)
        return;
    const QRect top = actionGeometry(m_rows.constFirst());
    const QRect bottom = actionGeometry(m_rows.constLast());
    const int barWidth = m_bar->sizeHint().width();
    m_bar->setGeometry(width() - barInset - barWidth, top.top(), barWidth, bottom.bottom() - top.top() + 1);
}

} // namespace Zozodadi
