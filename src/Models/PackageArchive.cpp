// Unpacking a notebook package from a zip archive, by the rules its header
// states, and removing a folder whatever its modes.

#include "Models/PackageArchive.h"
#include "Models/PackageArchiveHelpers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <archive_entry.h>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Zozodadi::PackageArchiveHelpers {

namespace fs = std::filesystem;

// Links the archive made count as any other: one may point through another.
bool leadsInside(const fs::path& root, const QString& relative)
{
    std::deque<QString> pending;
    for (const QString& part : relative.split(QLatin1Char('/')))
        pending.push_back(part);
    QStringList at;
    int hops = 0;
    while (!pending.empty()) {
        const QString part = pending.front();
        pending.pop_front();
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (at.isEmpty())
                return false;
            at.removeLast();
            continue;
        }
        at.append(part);
        const fs::path here = root / QFile::encodeName(at.join(QLatin1Char('/'))).toStdString();
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(here, error)))
            continue;
        if (++hops > maximumLinkHops)
            return false;
        const QString target = QFile::decodeName(fs::read_symlink(here, error).c_str());
        if (error || target.startsWith(QLatin1Char('/')))
            return false;
        at.removeLast();
        const QStringList parts = target.split(QLatin1Char('/'));
        for (auto back = parts.crbegin(); back != parts.crend(); ++back)
            pending.push_front(*back);
    }
    return true;
}

} // namespace Zozodadi::PackageArchiveHelpers

namespace Zozodadi::PackageArchive {

namespace {

namespace fs = std::filesystem;

using namespace PackageArchiveHelpers;

// What the unpacked folder is given, whatever the archive stores.
constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

// The entry's name as the archive gives it, in UTF-8 whatever the locale.
QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

QString linkTarget(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_symlink(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

// The components of a relative path with "." and empty ones dropped and ".."
// applied; none when ".." climbs above the start.
std::optional<QStringList> walk(QStringList start, const QString& relative)
{
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (start.isEmpty())
                return std::nullopt;
            start.removeLast();
        } else {
            start.append(part);
        }
    }
    return start;
}

// Refuses what must not be unpacked, before anything of the entry is written.
void check(archive_entry* entry, const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.split(QLatin1Char('/')).contains(u".."))
        fail(QStringLiteral("o arquivo traz um item fora da pasta do caderno: %1").arg(name));
    if (archive_entry_hardlink(entry))
        fail(QStringLiteral("o arquivo traz um vínculo físico, que não é aceito: %1").arg(name));
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        break;
    case AE_IFLNK: {
        const QString target = linkTarget(entry);
        QStringList folder = *walk({}, name);
        if (!folder.isEmpty())
            folder.removeLast();
        if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || !walk(folder, target))
            fail(QStringLiteral("o arquivo traz um atalho que sai da pasta do caderno: %1").arg(name));
        break;
    }
    default:
        fail(QStringLiteral("o arquivo traz um item que não é arquivo, pasta nem atalho: %1").arg(name));
    }
}

[[noreturn]] void failTooLarge()
{
    fail(QString::fromUtf16(tooLargeText));
}

// What one file entry was given to write: read back from the disk once
// everything is written, it must be exactly this.
struct Written {
    QString path;
    qint64 size = 0;
    QByteArray digest;
};

// The digest of a file's bytes as blocks give them, a block further on
// leaving a hole that reads as zeros. A check of integrity, not of safety.
class Digest {
public:
    void add(la_int64_t offset, QByteArrayView bytes)
    {
        static const QByteArray zeros(64 * 1024, '\0');
        while (m_size < offset) {
            const qint64 gap = std::min<qint64>(offset - m_size, zeros.size());
            m_hash.addData(QByteArrayView(zeros.constData(), gap));
            m_size += gap;
        }
        m_hash.addData(bytes);
        m_size += bytes.size();
    }
    QByteArray result() const { return m_hash.result(); }

private:
    QCryptographicHash m_hash { QCryptographicHash::Blake2b_256 };
    qint64 m_size = 0;
};

// What an unpacking has made so far, against its limits.
class Budget {
public:
    explicit Budget(const Limits& limits)
        : m_limits(limits)
    {
    }

    void countEntry()
    {
        if (++m_entries > m_limits.entries)
            failTooLarge();
    }

    // An entry that says beforehand that it will not fit is refused before
    // anything of it is written; one that lies is stopped by copy().
    void checkDeclared(archive_entry* entry) const
    {
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > m_limits.bytes - m_bytes)
            failTooLarge();
    }

    // Copies one file entry's data, counting what it makes: its extent on
    // disk (a block that jumps ahead leaves a hole that counts too) against
    // the total, and against the stored bytes it came from, as far as the
    // reader has consumed them. Returns what it wrote, to be read back.
    Written copy(archive* reader, archive* writer)
    {
        const la_int64_t stored = archive_filter_bytes(reader, 0);
        la_int64_t extent = 0;
        Digest digest;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader, &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                return { .size = extent, .digest = digest.result() };
            if (read < ARCHIVE_WARN)
                failArchive(reader);
            if (offset < 0 || offset > m_limits.bytes || la_int64_t(size) > m_limits.bytes - offset)
                failTooLarge();
            const la_int64_t end = offset + la_int64_t(size);
            if (end > extent) {
                m_bytes += end - extent;
                extent = end;
            }
            if (m_bytes > m_limits.bytes)
                failTooLarge();
            const la_int64_t consumed = std::max<la_int64_t>(1, archive_filter_bytes(reader, 0) - stored);
            if (extent > m_limits.ratioFrom && extent / consumed > m_limits.ratio)
                failTooLarge();
            // The library tells a write the disk refused (a full disk) as a
            // mere warning, and would then stretch the file to its length
            // with zeros: any warning on the way to the disk is a failure.
            if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_OK)
                failArchive(writer);
            digest.add(offset, QByteArrayView(static_cast<const char*>(block), qsizetype(size)));
        }
    }

private:
    Limits m_limits;
    qint64 m_entries = 0;
    qint64 m_bytes = 0;
};

// Folders the library made on its own for an entry's way, without an entry
// of theirs, got its default modes: every folder and file gets ours.
void applyModes(const fs::path& root)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (fs::is_directory(status))
            ::chmod(it->path().c_str(), folderMode);
        else if (fs::is_regular_file(status))
            ::chmod(it->path().c_str(), fileMode);
    }
    if (error)
        fail(QStringLiteral("não foi possível ler a pasta %1").arg(QFile::decodeName(root.c_str())));
}

// Every link of the unpacked folder must still lead inside it once all are
// in place: one link may point through another made after it.
void checkLinks(const fs::path& root)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_symlink(error))
            continue;
        const QString relative = QFile::decodeName(it->path().lexically_relative(root).c_str());
        if (!leadsInside(root, relative))
            fail(QStringLiteral("o arquivo traz um atalho que sai da pasta do caderno: %1").arg(relative));
    }
    if (error)
        fail(QStringLiteral("não foi possível ler a pasta %1").arg(QFile::decodeName(root.c_str())));
}

// Each file is flushed to the device and read back: only a package whose
// every file holds exactly what the archive gave it may take an old one's
// place. A disk that took a write and failed it later, or a file the
// library stretched with zeros over what it could not write, ends here.
void readBack(const std::vector<Written>& files)
{
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (const Written& file : files) {
        const int descriptor = ::open(QFile::encodeName(file.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            fail(QStringLiteral("%1: %2").arg(native(file.path), systemReason()));
        const auto failHere = [&](int error) {
            ::close(descriptor);
            errno = error;
            fail(QStringLiteral("%1: %2").arg(native(file.path), systemReason()));
        };
        if (::fsync(descriptor) != 0)
            failHere(errno);
        Digest read;
        qint64 total = 0;
        for (;;) {
            const ssize_t got = ::read(descriptor, chunk.data(), size_t(chunk.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failHere(errno);
            if (got == 0)
                break;
            read.add(total, QByteArrayView(chunk.constData(), got));
            total += got;
        }
        ::close(descriptor);
        if (total != file.size || read.result() != file.digest) {
            errno = EIO;
            fail(QStringLiteral("%1: %2").arg(native(file.path), systemReason()));
        }
    }
}

// The folders' entries reach the device too, so that the package is whole
// after a power cut once it stands in the old one's place.
void flushFolders(const fs::path& root)
{
    const auto flush = [](const fs::path& folder) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            fail(QStringLiteral("%1: %2").arg(QFile::decodeName(folder.c_str()), systemReason()));
        // A file system that cannot flush a folder says so with EINVAL:
        // nothing is lost by that.
        if (::fsync(descriptor) != 0 && errno != EINVAL) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            fail(QStringLiteral("%1: %2").arg(QFile::decodeName(folder.c_str()), systemReason()));
        }
        ::close(descriptor);
    };
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            flush(it->path());
    }
    flush(root);
}

} // namespace

void unpack(const QString& zip, const QString& destination, const Limits& limits)
{
    const Utf8Locale utf8;
    const Archive reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(zip).constData(), 64 * 1024) != ARCHIVE_OK)
        failArchive(reader.get());
    const QByteArray made = QFile::encodeName(destination);
    if (::mkdir(made.constData(), folderMode) != 0)
        fail(QStringLiteral("não foi possível criar a pasta %1").arg(native(destination)));
    try {
        // Whatever the umask left of it.
        ::chmod(made.constData(), folderMode);
        // The library refuses to write through any link on an entry's way,
        // ours included: the folder is named without any.
        const QString root = QFileInfo(destination).canonicalFilePath();
        // Past this the library would change the process's working folder
        // to reach the entry, under every other thread's feet; nothing
        // sound is that deep.
        const qsizetype longest = PATH_MAX - 1 - QFile::encodeName(root).size() - 1;

        const Archive writer(archive_write_disk_new(), archive_write_free);
        // The modes are ours (see below), so the umask has no say in them.
        archive_write_disk_set_options(writer.get(),
            ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        Budget budget(limits);
        std::vector<Written> written;
        for (;;) {
            archive_entry* entry = nullptr;
            const int next = archive_read_next_header(reader.get(), &entry);
            if (next == ARCHIVE_EOF)
                break;
            if (next < ARCHIVE_WARN)
                failArchive(reader.get());
            budget.countEntry();
            const QString name = entryName(entry);
            check(entry, name);
            if (walk({}, name)->isEmpty())
                continue; // the top folder itself
            const QByteArray path = QFile::encodeName(name);
            if (path.size() > longest)
                failTooLarge();
            archive_entry_copy_pathname(entry, QFile::encodeName(root + QLatin1Char('/') + name).constData());
            switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                archive_entry_set_perm(entry, folderMode);
                break;
            case AE_IFREG:
                budget.checkDeclared(entry);
                archive_entry_set_perm(entry, fileMode);
                break;
            default:
                break;
            }
            if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
                failArchive(writer.get());
            if (archive_entry_filetype(entry) == AE_IFREG) {
                written.push_back(budget.copy(reader.get(), writer.get()));
                written.back().path = QFile::decodeName(archive_entry_pathname(entry));
            }
            if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
                failArchive(writer.get());
        }
        if (archive_write_close(writer.get()) != ARCHIVE_OK)
            failArchive(writer.get());
        const fs::path top = QFile::encodeName(root).toStdString();
        applyModes(top);
        checkLinks(top);
        readBack(written);
        flushFolders(top);
    } catch (...) {
        removeAll(destination);
        throw;
    }
}

void removeAll(const QString& path)
{
    const fs::path top = QFile::encodeName(path).toStdString();
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(top, error))) {
        // The owner may always change a folder's mode, whatever it is; each
        // folder is opened up before the walk goes into it.
        ::chmod(top.c_str(), folderMode);
        for (auto it = fs::recursive_directory_iterator(top, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (fs::is_directory(it->symlink_status(error)))
                ::chmod(it->path().c_str(), folderMode);
        }
    }
    fs::remove_all(top, error);
}

} // namespace Zozodadi::PackageArchive
