#pragma once

#include <QString>

namespace Zozodadi::Graphemes {

// The characters of `text` as the user sees them: a letter with its
// combining marks is one, however it is encoded.
int count(const QString& text);

} // namespace Zozodadi::Graphemes
