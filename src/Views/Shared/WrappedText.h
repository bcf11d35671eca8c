#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace Zozodadi::WrappedText {

// `text` broken into the lines it takes at `width` pixels in `font`: at word
// boundaries where it can, anywhere where a word is too long; the text's
// own line breaks are kept. With `maxLines`, the last line kept ends in an
// ellipsis when the text goes on. Nothing is read as markup.
QStringList lines(const QString& text, const QFont& font, qreal width, int maxLines = 0);

// The same lines evened out: broken at the narrowest width that still needs
// no more lines than `width` does, so centred text does not end in a lone
// word.
QStringList balancedLines(const QString& text, const QFont& font, qreal width);

} // namespace Zozodadi::WrappedText
