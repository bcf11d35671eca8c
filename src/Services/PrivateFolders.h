#pragma once

#include <QString>
#include <optional>

namespace Zozodadi {

// Local copies of the user's notebooks and productions are for the user
// alone, whatever the umask of the process says.
namespace PrivateFolders {

// Why a folder could not be made: its path and the system's error number
// (errno), for the caller to word in the user's language.
struct Failure {
    QString path;
    int error = 0;
};

// Makes `folder` and every missing parent on the way, each with 0700; folders
// that already exist keep their modes. Returns the first folder that could
// not be made, or none.
std::optional<Failure> make(const QString& folder);

} // namespace PrivateFolders

} // namespace Zozodadi
