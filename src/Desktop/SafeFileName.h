#pragma once

#include <QString>

namespace Zozodadi {

// Ids and names that come from the service end up in file paths (a
// production's audio, its local detail, an editable deck copy). Such a value
// may become one path component and nothing more: refused are "", "." and
// "..", and anything holding "/", "\" or NUL, which could climb out of the
// folder or address another file. Every path built from a service value goes
// through this one check.
bool isSafeFileName(const QString& name);

// `folder` + "/" + `name` + `suffix` when `name` is safe, else an empty text,
// which callers treat as "no such file".
QString safeFilePath(const QString& folder, const QString& name, const QString& suffix = {});

// `name` as offered to the user as a file name (a title proposed in a save
// panel): without the characters that would make it read otherwise than it
// is, or hide part of it. Gone are control characters, format characters
// (the bidirectional controls, by which "relat\u202Eoidua.m4a" seems to end
// in ".audio", and the zero-width ones), line and paragraph separators,
// halves of surrogate pairs, and the fillers drawn as nothing (U+3164,
// U+2800 and the like).
QString visibleFileName(const QString& name);

// A file name's limit on the file systems the user saves to, in bytes.
constexpr qsizetype maximumFileNameBytes = 255;

// The name a save panel proposes for something titled `title`, `extension`
// (without its dot) added: the title's visible characters (visibleFileName),
// "/" made "-", without the blanks at its ends or the dots at its start
// (which would hide the file), cut where a character ends to fit
// maximumFileNameBytes; `fallback` when nothing is left.
QString proposedFileName(const QString& title, const QString& extension, const QString& fallback);

// The longest start of `text` whose UTF-8 takes at most `bytes`, ending
// where a character as the reader sees it ends (an accent stays with its
// letter, an emoji whole); where even the first such character is longer,
// at the end of a code point.
QString fittingBytes(const QString& text, qsizetype bytes);

} // namespace Zozodadi
