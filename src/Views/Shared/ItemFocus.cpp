/*
 * Tells a screen reader which item has the focus, either at once or queued until Qt has told the
 * list's own focus.
 */
#include "Views/Shared/ItemFocus.h"

#include <QAccessible>
#include <QWidget>

namespace Zozodadi::ItemFocus {

void tell(QWidget* item)
{
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void tellAfterFocusIn(QWidget* list, std::function<QWidget*()> current)
{
    QMetaObject::invokeMethod(
        list,
        [list, current = std::move(current)] {
            // The focus may have left the list by the queued turn, and then nothing is told.
            if (!list->hasFocus())
                return;
            if (QWidget* item = current())
                tell(item);
        },
        Qt::QueuedConnection);
}

} // namespace Zozodadi::ItemFocus
