#pragma once

#include <QString>

// Text from outside made safe to lay out, its visible text kept as written.
// A letter may carry any number of combining marks, and a paragraph may open
// any number of directional embeddings and isolates without closing them:
// tens of thousands of either cost the layout seconds, and marks by the
// thousand or controls left open show nothing more than a few would.
namespace Zozodadi::LayoutSafe {

// The most non-starters (characters of a combining class other than 0) kept
// in a row, counted in their compatibility decomposition: the stream-safe
// text format's limit. No text in use needs more.
inline constexpr int nonStarters = 30;

// The most directional embeddings, overrides and isolates open at once: the
// bidirectional algorithm's deepest level, past which it ignores them.
inline constexpr int openControls = 125;

// `text` with
// - every non-starter past `nonStarters` in a row dropped (the stream-safe
//   format puts a grapheme joiner there instead, which would keep them all
//   one cluster, as long to shape as it is long and breakable by no line; a
//   joiner stands only before a character that also holds a starter);
// - every embedding, override or isolate opened past `openControls` dropped
//   with the closer that matches it, and the closers matching nothing (a pop
//   of an embedding inside an isolate opened after it included) dropped;
// - those left open closed at the end of their paragraph, innermost first.
// The text itself when nothing needs changing.
QString text(const QString& text);

} // namespace Zozodadi::LayoutSafe
