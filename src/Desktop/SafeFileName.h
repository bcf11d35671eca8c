#pragma once

#include <QString>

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
