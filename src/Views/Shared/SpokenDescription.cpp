/*
 * Sets a tooltip or placeholder only when the text differs. It reports a description change only
 * when that text is what Qt passes on as the description.
 */
#include "Views/Shared/SpokenDescription.h"

#include <QAccessible>
#include <QLineEdit>

namespace Zozodadi::SpokenDescription {

namespace {

void tellChange(QWidget* widget)
{
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace

void setToolTip(QWidget* widget, const QString& text)
{
    if (widget->toolTip() == text)
        return;
    widget->setToolTip(text);
    // A description of its own hides the tooltip, so there is no change to tell.
    if (widget->accessibleDescription().isEmpty())
        tellChange(widget);
}

void setPrompt(QLineEdit* field, const QString& text)
{
    if (field->placeholderText() == text)
        return;
    field->setPlaceholderText(text);
    // The prompt counts only when the field has neither a description nor a tooltip.
    if (field->accessibleDescription().isEmpty() && field->toolTip().isEmpty())
        tellChange(field);
}

} // namespace Zozodadi::SpokenDescription
