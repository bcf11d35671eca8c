#include "Models/SettingsFile.h"

#include "Text/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Zozodadi::SettingsFile {

namespace {

QString where(const QSettings& settings)
{
    return QDir::toNativeSeparators(settings.fileName());
}

// The nearest folder on the way to `path` that exists.
QString nearestFolder(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

// What in the way of the file the system names: the file or a folder on
// the way that the user may not reach, a full or read-only disk.
std::optional<int> obstacle(const QString& path, int wanted)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat status;
    if (::stat(file.constData(), &status) == 0)
        return ::access(file.constData(), wanted) == 0 ? std::nullopt : std::optional(errno);
    if (errno != ENOENT)
        return errno;
    const QByteArray folder = QFile::encodeName(nearestFolder(path));
    if (::access(folder.constData(), W_OK | X_OK) != 0 && wanted == W_OK)
        return errno;
    return std::nullopt;
}

std::optional<int> fullDisk(const QString& path)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(nearestFolder(path)).constData(), &disk) != 0)
        return std::nullopt;
    if (disk.f_flag & ST_RDONLY)
        return EROFS;
    if (disk.f_bavail == 0)
        return ENOSPC;
    return std::nullopt;
}

} // namespace

std::optional<QString> readProblem(QSettings& settings)
{
    const QString text = QStringLiteral("Não foi possível ler os ajustes em %1: %2.");
    // Reads the file, where it can.
    settings.contains(QStringLiteral("serviceURL"));
    if (const std::optional<int> error = obstacle(settings.fileName(), R_OK))
        return text.arg(where(settings), SystemReason::ofError(*error));
    if (settings.status() == QSettings::FormatError)
        return text.arg(where(settings), QStringLiteral("o arquivo está danificado"));
    if (settings.status() == QSettings::AccessError)
        return text.arg(where(settings), QStringLiteral("a leitura falhou"));
    return std::nullopt;
}

std::optional<QString> writeProblem(QSettings& settings)
{
    const QString text = QStringLiteral("Não foi possível gravar os ajustes em %1: %2.");
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        std::optional<int> error = obstacle(settings.fileName(), W_OK);
        if (!error)
            error = fullDisk(settings.fileName());
        return text.arg(where(settings), error ? SystemReason::ofError(*error) : QStringLiteral("a gravação falhou"));
    }
    // What the file now holds reaches the device before it counts as kept.
    const int file = ::open(QFile::encodeName(settings.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    const bool flushed = ::fsync(file) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(file);
    if (!flushed)
        return text.arg(where(settings), SystemReason::ofError(error));
    return std::nullopt;
}

} // namespace Zozodadi::SettingsFile
