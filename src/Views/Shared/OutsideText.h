#pragma once

#include <QString>

class QAbstractButton;
class QFont;
class QMessageBox;

// Text from outside the program (titles, names, summaries, file names, the
// service's own words) is data, shown exactly as written. Qt does not read
// it so on its own: a tooltip, a message box or a label left to guess takes
// a string that looks like markup for rich text (an image tag then loads a
// file of the computer, a link becomes live), a menu entry or a button takes
// "&" for a mnemonic and a tab for the start of a shortcut, and a window
// title drops "[*]". Every such text passes through the one helper of the
// place it goes to; a label that shows one is made by plainLabel()
// (Views/PaneLook.h) or set to plain text where it is made.
namespace Zozodadi::OutsideText {

// The text for a tooltip, which Qt always lets guess: unchanged when Qt
// takes it for plain text anyway (so it looks as it always did), else
// escaped into rich text that reads exactly as `text`, blanks and line
// breaks kept.
QString toolTip(const QString& text);

// The text on one line: every tab and line or paragraph break becomes a
// blank.
QString oneLine(const QString& text);

// The text on one line (oneLine), cut after `limit` characters without
// splitting a character in two, an ellipsis marking the cut: what a screen
// reader is given to say.
QString spokenLine(const QString& text, qsizetype limit);

// The widest menu entry, in pixels of the entry's font: a longer text is
// cut with an ellipsis rather than widening the menu past the screen.
inline constexpr int menuEntryWidth = 560;

// A menu entry in `font`: on one line, cut at menuEntryWidth, and every "&"
// doubled, so none underlines a letter or becomes the entry's key.
QString menuEntry(const QString& text, const QFont& font);

// A window's title: on one line, "[*]" shown as written rather than taken
// for the mark of unsaved changes.
QString windowTitle(const QString& text);

// Gives a button that draws its own text `text`, without the mnemonic
// shortcut Qt would make of an "&" in it.
void setButtonText(QAbstractButton* button, const QString& text);

// An alert's question and its explanation, both as plain text: no markup,
// no live links.
void setAlertTexts(QMessageBox* alert, const QString& text, const QString& informative);

} // namespace Zozodadi::OutsideText
