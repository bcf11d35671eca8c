/*
 * Builds the base of the paper's lists. It makes the column, follows the model's session through a
 * SessionFollow, and sends row events from the LazyRows it makes to the subclass's focusOf and
 * menuAction. A chosen row sets the session's focus and then calls the open action. A menu item or
 * a direct item request runs the row's action on the session; the popped-up menu first checks that
 * the session is still the one it opened over.
 */
#include "Views/Window/ListSection.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Window/Row.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace Zozodadi {

QLabel* wrappingLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

ListSection::ListSection(const ViewEnvironment& environment, OpenAction onOpen, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_onOpen(onOpen ? std::move(onOpen) : OpenAction([] {}))
    , m_column(new QVBoxLayout(this))
    , m_follow(new SessionFollow(environment.model, this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(pixels(spacing));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::ink);
    setPalette(colours);
    // When the followed session is replaced, the section redraws from the new one.
    connect(m_follow, &SessionFollow::replaced, this, [this] { sync(); });
}

void ListSection::setScale(qreal scale)
{
    // A scale of zero or below is ignored, and so is one fuzzily equal to the current scale, so
    // repeated calls cause no relayout.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    m_column->setSpacing(pixels(spacing));
    applyScale();
    updateGeometry();
}

std::shared_ptr<NotebookSession> ListSection::session() const
{
    return m_environment.model.session();
}

void ListSection::followSession()
{
    m_follow->on(changes(), [this] { sync(); });
    sync();
}

LazyRows* ListSection::makeRows(
    const QString& name, const QString& menuItem, LazyRows::Make make, LazyRows::Fill fill, QWidget* parent)
{
    auto* rows = new LazyRows(std::move(make), std::move(fill), parent);
    // Only the latest list made is kept, and listAtFocus searches that one; being a QPointer, it
    // reads null once the list is deleted.
    m_rows = rows;
    rows->setAccessibleName(name);
    rows->setMenuItem(menuItem);
    rows->setScale(m_scale);
    connect(rows, &LazyRows::activated, this, &ListSection::choose);
    connect(rows, &LazyRows::menuRequested, this, [this, menuItem](qsizetype index, QPoint global, bool byKeys) {
        if (std::optional<RowAction> action = menuAction(index))
            popUpMenu(global, menuItem, std::move(*action), byKeys);
    });
    connect(rows, &LazyRows::itemRequested, this, &ListSection::runItem);
    return rows;
}

void ListSection::runItem(qsizetype index)
{
    const std::shared_ptr<NotebookSession> current = session();
    const std::optional<RowAction> action = menuAction(index);
    // Runs at once, with no menu in between: the session and the action are read in the same call,
    // so no check of the session's identity is needed.
    if (current && action)
        (*action)(*current);
}

LazyRows* ListSection::listAtFocus()
{
    const std::shared_ptr<NotebookSession> current = session();
    LazyRows* rows = m_rows.data();
    // A missing or hidden list has no row at focus. Otherwise the search runs over every item's
    // focusOf, whether or not its row is made.
    if (!current || !rows || !rows->isVisibleTo(this))
        return nullptr;
    const NotebookFocus focus = current->focus();
    for (qsizetype index = 0; index < rows->count(); ++index) {
        if (focusOf(index) == focus) {
            rows->setCurrent(index);
            return rows;
        }
    }
    return nullptr;
}

void ListSection::choose(qsizetype index)
{
    const std::shared_ptr<NotebookSession> current = session();
    const std::optional<NotebookFocus> focus = focusOf(index);
    if (!current || !focus)
        return;
    current->setFocus(*focus);
    open();
}

void ListSection::setPresent(bool present)
{
    m_present = present;
    // Without a parent, only m_present is recorded; event() applies it once the section is placed.
    if (parentWidget())
        setVisible(present);
}

bool ListSection::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Only an absent section needs a word when placed: a present one is
    // shown the way any child is (by the layout that takes it, or by the
    // placing code), and showing it here, before the layout holds it, would
    // leave it out of the layout's next pass.
    if (event->type() == QEvent::ParentChange && parentWidget() && !m_present)
        setVisible(false);
    return handled;
}

void ListSection::open() const
{
    m_onOpen();
}

QMenu* ListSection::popUpMenu(QPoint global, const QString& item, RowAction action, bool byKeys)
{
    QMenu* menu = passingMenu(this);
    // A weak pointer, so the open menu keeps no replaced session alive. When the item is chosen,
    // it compares this pointer with the current session and does nothing if they differ.
    const std::weak_ptr<NotebookSession> openedOver = session();
    QAction* only = menu->addAction(item);
    connect(only, &QAction::triggered, this, [this, openedOver, action = std::move(action)] {
        const std::shared_ptr<NotebookSession> current = session();
        if (current && current == openedOver.lock())
            action(*current);
    });
    menu->popup(global);
    if (byKeys)
        menu->setActiveAction(only);
    return menu;
}

} // namespace Zozodadi
