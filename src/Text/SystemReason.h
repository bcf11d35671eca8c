#pragma once

#include <QLoggingCategory>
#include <QString>

class QFileDevice;

// Why something failed on disk or in the desktop, in Portuguese, for the
// texts the user reads. The system's and the libraries' own words follow the
// process's locale or are English whatever it says; they go to the log
// (category "studio.daziziv.zozodadi.System"), where they help whoever reads
// it, and never into a text on screen.
//
// Every reason is a phrase in lower case without a full stop, to follow a
// colon: "Não foi possível criar a pasta X: " + reason.
namespace Zozodadi::SystemReason {

Q_DECLARE_LOGGING_CATEGORY(lcSystem)

// The reason of the errno value `number`; a number the table does not know
// reads "erro do sistema <number>".
QString ofError(int number);

// The reason of `number` for a file that could not be written at its
// place: a folder standing there is said as such.
QString ofWriting(int number);

// The reason of errno as it stands; the system's own words are logged.
QString ofLastError();

// Why `file` could not be opened, written or committed at `path`: what
// stands in the way on disk when something does (a folder of that name, a
// missing folder), else the device's kind of failure. Its own text is logged.
QString ofFile(const QFileDevice& file, const QString& path);

// Logs a library's own text of a failure, after what was being done.
void note(const QString& doing, const QString& systemText);

} // namespace Zozodadi::SystemReason
