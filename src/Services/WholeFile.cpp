#include "Services/WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Zozodadi {

namespace {

// A new file's name beside the destination: hidden, and telling what it is
// the new copy of to whoever finds it after a crash. A name keeps within a
// file name's 255 bytes, cut between characters.
QByteArray temporaryName(const QString& destination)
{
    const QFileInfo info(destination);
    QString name = info.fileName();
    while (QFile::encodeName(name).size() > 200)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    const QString suffix = QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffff, 36);
    return QFile::encodeName(
        info.path() + QStringLiteral("/.") + name + QLatin1Char('.') + suffix + QStringLiteral(".novo"));
}

constexpr qint64 readBackChunk = 1024 * 1024;

} // namespace

WholeFile::WholeFile(QString destination, Access access)
    : m_destination(std::move(destination))
    , m_access(access)
{
}

WholeFile::~WholeFile()
{
    cancel();
}

std::optional<WholeFile::Failure> WholeFile::failure(const QString& path)
{
    const int error = errno;
    cancel();
    return Failure { path, error };
}

void WholeFile::cancel()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

std::optional<WholeFile::Failure> WholeFile::open()
{
    cancel();
    m_size = 0;
    m_written.reset();

    mode_t mode = 0600;
    struct stat existing;
    if (m_access == Access::user) {
        // The file a link leads to is the one the user meant.
        const QFileInfo info(m_destination);
        if (info.isSymLink() && info.exists())
            m_destination = info.canonicalFilePath();
        mode = 0666;
    }
    const QByteArray destination = QFile::encodeName(m_destination);
    const bool exists = ::stat(destination.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Failure { m_destination, EISDIR };
    if (exists && ::access(destination.constData(), W_OK) != 0)
        return Failure { m_destination, errno };

    for (int attempt = 0; m_descriptor < 0; ++attempt) {
        const QByteArray name = temporaryName(m_destination);
        // The umask takes what it takes off a new file of the user's.
        m_descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (m_descriptor < 0 && (errno != EEXIST || attempt == 16))
            return failure(m_destination);
        if (m_descriptor >= 0)
            m_temporary = QFile::decodeName(name);
    }
    // The owner's alone whatever the umask; a replaced file of the user's
    // keeps who may read it.
    const int set = m_access == Access::owner ? ::fchmod(m_descriptor, 0600)
        : exists                              ? ::fchmod(m_descriptor, existing.st_mode & 07777)
                                              : 0;
    if (set != 0)
        return failure(m_destination);
    return std::nullopt;
}

std::optional<WholeFile::Failure> WholeFile::write(QByteArrayView bytes)
{
    if (m_descriptor < 0)
        return Failure { m_destination, EBADF };
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing and says nothing is a full device.
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return failure(m_destination);
        at += written;
        left -= written;
    }
    m_written.addData(bytes);
    m_size += bytes.size();
    return std::nullopt;
}

std::optional<WholeFile::Failure> WholeFile::readBack()
{
    struct stat status;
    if (::fstat(m_descriptor, &status) != 0)
        return failure(m_destination);
    QCryptographicHash read(QCryptographicHash::Blake2b_256);
    const int reader = ::open(QFile::encodeName(m_temporary).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (reader < 0)
        return failure(m_destination);
    QByteArray chunk(readBackChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(reader, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(reader);
            errno = error;
            return failure(m_destination);
        }
        if (got == 0)
            break;
        read.addData(QByteArrayView(chunk.constData(), got));
        total += got;
    }
    ::close(reader);
    if (status.st_size != m_size || total != m_size || read.result() != m_written.result()) {
        errno = EIO;
        return failure(m_destination);
    }
    return std::nullopt;
}

std::optional<WholeFile::Failure> WholeFile::commit()
{
    if (m_descriptor < 0)
        return Failure { m_destination, EBADF };
    if (::fsync(m_descriptor) != 0)
        return failure(m_destination);
    if (std::optional<Failure> failed = readBack())
        return failed;
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0)
        return failure(m_destination);
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_destination).constData()) != 0)
        return failure(m_destination);
    m_temporary.clear();
    // The new name is written to the device with the folder; a folder that
    // cannot be flushed (some file systems refuse) leaves the file in place
    // all the same, as every program's save does there.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(m_destination).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

std::optional<WholeFile::Failure> WholeFile::replace(const QString& destination, QByteArrayView bytes, Access access)
{
    WholeFile file(destination, access);
    if (std::optional<Failure> failed = file.open())
        return failed;
    if (std::optional<Failure> failed = file.write(bytes))
        return failed;
    return file.commit();
}

} // namespace Zozodadi
