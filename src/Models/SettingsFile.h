#pragma once

#include <QString>
#include <optional>

class QSettings;

// Whether the settings file could be read and written, worded for the user
// with where it lies. QSettings takes a file it cannot reach (a folder that
// denies the user) for one that does not exist and goes on with the
// defaults, and it tells a failed write only as a kind of error: both are
// asked here of the system.
namespace Zozodadi::SettingsFile {

// Why the settings of `settings` could not be read: "Não foi possível ler
// os ajustes em <arquivo>: <motivo>."; none when they were read, or when
// there is no file yet.
std::optional<QString> readProblem(QSettings& settings);

// Writes what was set into the file and flushes it to the device; why that
// failed, "Não foi possível gravar os ajustes em <arquivo>: <motivo>.", or
// none. A failed write leaves the file as it was.
std::optional<QString> writeProblem(QSettings& settings);

} // namespace Zozodadi::SettingsFile
