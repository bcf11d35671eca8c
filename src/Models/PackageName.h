#pragma once

#include <QString>

namespace Zozodadi {

// The name proposed for a notebook's package when it is first saved.
namespace PackageName {

// A file name's limit on the file systems a package goes to, in bytes.
constexpr qsizetype maximumBytes = 255;

// The package name for a notebook titled `title`, the extension included:
// the title's visible characters (visibleFileName), "/" made "-", without
// the spaces at its ends or the dots at its start (which would hide the
// package), cut where a character ends to fit maximumBytes; "Caderno" when
// nothing is left.
QString suggested(const QString& title);

// The longest start of `text` whose UTF-8 takes at most `bytes`, ending
// where a character as the reader sees it ends (an accent stays with its
// letter, an emoji whole); where even the first such character is longer,
// at the end of a code point.
QString fittingBytes(const QString& text, qsizetype bytes);

} // namespace PackageName

} // namespace Zozodadi
