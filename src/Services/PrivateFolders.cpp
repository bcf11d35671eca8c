#include "Services/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace Zozodadi {

namespace PrivateFolders {

std::optional<Failure> make(const QString& folder)
{
    QStringList missing;
    QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(current).isDir()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& path : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0) {
            const int error = errno;
            // Made meanwhile by someone else: left as it is.
            if (error == EEXIST && QFileInfo(path).isDir())
                continue;
            return Failure { path, error };
        }
        // mkdir takes the umask off 0700; the folder must be 0700 all the same.
        if (::chmod(native.constData(), 0700) != 0)
            return Failure { path, errno };
    }
    return std::nullopt;
}

} // namespace PrivateFolders

} // namespace Zozodadi
