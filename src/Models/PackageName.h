#pragma once

#include "Desktop/SafeFileName.h"

#include <QString>

namespace Zozodadi {

// The name proposed for a notebook's package when it is first saved.
namespace PackageName {

// A file name's limit on the file systems a package goes to, in bytes.
constexpr qsizetype maximumBytes = maximumFileNameBytes;

// The package name for a notebook titled `title`, the extension included,
// as proposedFileName() makes it; "Caderno" when nothing of the title is
// left.
QString suggested(const QString& title);

} // namespace PackageName

} // namespace Zozodadi
