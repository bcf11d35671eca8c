#pragma once

#include <QString>
#include <optional>

// Local copies of the user's notebooks and productions are for the user
// alone, whatever the umask of the process says.
namespace PrivateFolders {

// Why a folder could not be made: its path and the errno value. The caller
// words it for whoever reads it; the system's own words are English.
struct Failure {
    QString path;
    int error;
};

// Makes `folder` and every missing parent on the way, each with 0700; folders
// that already exist keep their modes. Returns the first folder that could
// not be made, or none.
std::optional<Failure> make(const QString& folder);

} // namespace PrivateFolders
