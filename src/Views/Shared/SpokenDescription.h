#pragma once

class QLineEdit;
class QString;
class QWidget;

// Where a widget gives no description of its own, Qt gives a screen reader
// its tooltip as its description, and a field's prompt where it has no
// tooltip either; but it tells no change of those, and a screen reader goes
// on reading the description it read first. A tooltip or a prompt that
// changes with what it stands for is set through these, which tell the
// change.
namespace Zozodadi::SpokenDescription {

void setToolTip(QWidget* widget, const QString& text);
void setPrompt(QLineEdit* field, const QString& text);

} // namespace Zozodadi::SpokenDescription
