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
