#pragma once

#include <QString>

namespace DazizivTelemetry {

// The folder a file dialog starts in when it knows no better one: the
// user's documents folder as the desktop names it (user-dirs.dirs, else
// "Documents" in the home folder); else, where the desktop names none that
// exists, a "Documentos" in the home folder, as a Portuguese system makes
// it; else the home folder itself. Never the folder the program was
// started from.
QString documentsFolder();

} // namespace DazizivTelemetry
