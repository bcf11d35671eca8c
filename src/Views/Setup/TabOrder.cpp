#include "Views/Setup/TabOrder.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace Zozodadi::TabOrder {

void chain(const QList<QWidget*>& widgets)
{
    // Qt places only widgets that take the focus: the others are lent it
    // while they are placed. (A field's viewport, which hands its focus to
    // the field, goes with the field.)
    QList<QWidget*> lent;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus) {
            widget->setFocusPolicy(Qt::TabFocus);
            lent << widget;
        }
    }
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
    for (QWidget* widget : std::as_const(lent))
        widget->setFocusPolicy(Qt::NoFocus);
}

QList<QWidget*> within(const QWidget* root)
{
    QList<QWidget*> found;
    QWidget* start = root->window();
    for (QWidget* widget = start->nextInFocusChain(); widget != start; widget = widget->nextInFocusChain()) {
        // A widget that hands its focus on is reached as the one it hands it to.
        if (root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            found << widget;
    }
    return found;
}

void setEnabledKeepingFocus(QWidget* key, bool enabled, QWidget* holder)
{
    if (!enabled && key->hasFocus())
        holder->setFocus(Qt::OtherFocusReason);
    key->setEnabled(enabled);
    if (enabled && holder->hasFocus())
        key->setFocus(Qt::OtherFocusReason);
}

void returnFocusOnClose(QDialog* sheet)
{
    QWidget* under = sheet->parentWidget();
    const QPointer<QWidget> back = under ? under->window()->focusWidget() : nullptr;
    QObject::connect(sheet, &QDialog::finished, sheet, [back] {
        QWidget* widget = back.data();
        if (widget && widget->isVisible() && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace Zozodadi::TabOrder
