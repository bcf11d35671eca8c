#pragma once

#include "Views/Shared/SectionLabel.h"

#include <QString>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace Zozodadi::SettingsForm {

// The model turns the service's refusals into state the settings show; what
// still escapes it (the account's folder that cannot be made, a failure of
// this machine) goes to the log, and the buttons come back either way. Call
// it only inside a catch block.
void logFailure(const QString& what);

// An action that disables or hides its own button would let Qt move the
// focus on to whatever follows, far from where the user acted: while it
// runs the focus waits on the window, and when it ends it goes back to the
// button, or to `fallback` when the button can no longer take it. A focus
// the user moved meanwhile is left where it is.
void holdFocus(QAbstractButton* button);
void releaseFocus(QAbstractButton* button, QWidget* fallback);

// The heading of a field, tied to it: a screen reader names the field by it
// (in its own words, not the capitals shown) and reads the two together.
SectionLabel* labelFor(QLineEdit* field, const QString& text);

// A text field in the settings' look; a secret field (SecretField) when
// `secure`.
QLineEdit* field(const QString& prompt, bool secure);

// A column without margins whose items stand `spacing` pixels apart.
QVBoxLayout* stack(int spacing, QWidget* parent = nullptr);

} // namespace Zozodadi::SettingsForm
