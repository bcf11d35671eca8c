#pragma once

#include "Views/Shared/ParagraphLayout.h"

#include <QList>
#include <QString>
#include <QTextBlock>

class QTextCursor;

// A paragraph is laid out whole or not at all: its text is read through for
// its directions, scripts and breaks, and its lines are broken, in one go.
// One of hundreds of thousands of characters (an answer with no paragraph
// break, made to hold the window or not) takes a good part of a second at
// that, however little of it is in sight. So a text block writes a long
// paragraph as several paragraphs of its document, each piece continuing
// the one before: each is laid out in a moment, the ones in sight first
// (Views/Shared/ParagraphLayout.h). A piece ends after a blank where one
// stands near its end, so it looks like a line broken a little early; else
// between two characters as the user sees them. What the user copies is
// the text as written, the pieces joined again.
namespace Zozodadi::LongParagraphs {

// The longest paragraph left whole: one as long is laid out in a moment, as
// a text as long is laid out whole at once.
inline constexpr int longest = ParagraphLayout::wholeAtOnce;

// The most characters in a piece of a longer one: the pieces in sight and a
// few more are laid out in a turn.
inline constexpr int piece = 1000;

// Cuts every paragraph of the document `cursor` writes in that is longer
// than `longest` into pieces, within the cursor's edit block if it has one.
// Each piece takes its paragraph's format and direction. Where the breaks
// went: before these positions of the text as it stood, in order.
QList<int> cut(QTextCursor& cursor);

// Where the character at `position` of the text before cut() stands after
// it, the breaks `cut` made.
int moved(const QList<int>& cut, int position);

// Whether `block` is a piece continuing the paragraph of the block before.
bool continues(const QTextBlock& block);

// The direction of the paragraph `block` is a piece of (or is).
Qt::LayoutDirection direction(const QTextBlock& block);

// Selects the paragraph the cursor stands in, all its pieces, without the
// breaks around it.
void selectParagraph(QTextCursor& cursor);

// The text `cursor` selects, as plain text, the pieces of its paragraphs
// joined again.
QString selected(const QTextCursor& cursor);

} // namespace Zozodadi::LongParagraphs
