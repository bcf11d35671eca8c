/*
 * Puts a MessageList it makes under ItemArea's keyboard walk: counts, row rectangles, the row
 * reaching a height and row making are passed to the list, and a row's Tab stops are its
 * MessageRow's keyStops once made, none before.
 */
#include "Views/Chat/MessageArea.h"

#include "Views/Chat/MessageList.h"
#include "Views/Chat/MessageRow.h"

namespace Zozodadi {

MessageArea::MessageArea(SymbolIcons& icons, QWidget* parent)
    : ItemArea(parent)
    , m_list(new MessageList(icons))
{
    setWidget(m_list);
}

MessageArea::~MessageArea() = default;

qsizetype MessageArea::count() const
{
    return m_list->count();
}

QWidget* MessageArea::row(qsizetype index) const
{
    // Out-of-range indexes give null without asking the list.
    return index >= 0 && index < m_list->count() ? m_list->row(index) : nullptr;
}

QList<qsizetype> MessageArea::madeItems() const
{
    QList<qsizetype> made;
    for (qsizetype i = 0; i < m_list->count(); ++i) {
        // Rows still null are messages not made yet.
        if (m_list->row(i))
            made.append(i);
    }
    return made;
}

QRect MessageArea::itemRect(qsizetype index) const
{
    return m_list->rowRect(index);
}

qsizetype MessageArea::itemReaching(int y) const
{
    return m_list->rowReaching(y);
}

void MessageArea::makeItem(qsizetype index)
{
    m_list->makeRow(index);
}

QList<QWidget*> MessageArea::stopsOf(qsizetype index) const
{
    const MessageRow* made = m_list->row(index);
    return made ? made->keyStops() : QList<QWidget*> {};
}

} // namespace Zozodadi
