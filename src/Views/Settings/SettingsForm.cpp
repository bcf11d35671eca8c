/*
 * Helpers the settings window builds its form from and leans on while it saves. The failure log
 * line is meant for catch blocks. holdFocus and releaseFocus work as a pair around an asynchronous
 * action. releaseFocus acts only while the window itself holds the focus, which is the state
 * holdFocus leaves it in. The field, label and column builders give each part of the form the same
 * look, accessible name and spacing.
 */
#include "Views/Settings/SettingsForm.h"

#include "Models/FailureText.h"
#include "Views/Shared/SecretField.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace Zozodadi::SettingsForm {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "studio.daziziv.zozodadi.Settings")

} // namespace

void logFailure(const QString& what)
{
    // noquote keeps the text from being wrapped in quotes, so the line reads "Zozodadi: <what>:
    // <failure text>".
    qCWarning(lcSettings).noquote() << QStringLiteral("Zozodadi: %1: %2").arg(what, failureText());
}

void holdFocus(QAbstractButton* button)
{
    // Only a button that has the focus gives it up; a focus that was elsewhere stays there.
    if (button->hasFocus())
        button->window()->setFocus(Qt::OtherFocusReason);
}

void releaseFocus(QAbstractButton* button, QWidget* fallback)
{
    QWidget* window = button->window();
    // Any focus other than the window itself means the user moved it during the action, so it is
    // left alone.
    if (window->focusWidget() != window)
        return;
    // A hidden or disabled button cannot take the focus, so the fallback gets it instead.
    QWidget* target = button->isVisibleTo(window) && button->isEnabled() ? button : fallback;
    target->setFocus(Qt::OtherFocusReason);
}

SectionLabel* labelFor(QLineEdit* field, const QString& text)
{
    auto* label = new SectionLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

QLineEdit* field(const QString& prompt, bool secure)
{
    QLineEdit* edit = secure ? new SecretField : new QLineEdit;
    ReporterTextFieldStyle::apply(edit);
    edit->setPlaceholderText(prompt);
    return edit;
}

QVBoxLayout* stack(int spacing, QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace Zozodadi::SettingsForm
