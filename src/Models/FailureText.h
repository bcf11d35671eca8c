#pragma once

#include <QString>

namespace Zozodadi {

// The text of the failure being handled, for the user: the Portuguese text
// that each of the project's errors carries. Any other exception (the
// standard library's, a library's) speaks the system's English: its own
// text goes to the log, and the user reads "Erro inesperado." Call it only
// inside a catch block.
QString failureText();

} // namespace Zozodadi
