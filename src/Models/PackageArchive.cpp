// Unpacking a notebook package from a zip archive, by the rules its header
// states, and removing a folder whatever its modes.

#include "Models/PackageArchive.h"
#include "Models/PackageArchiveHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <archive_entry.h>
#include <climits>
#include <deque>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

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
    // reader has consumed them.
    void copy(archive* reader, archive* writer)
    {
        const la_int64_t stored = archive_filter_bytes(reader, 0);
        la_int64_t extent = 0;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader, &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                return;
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
            if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
                failArchive(writer);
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
            if (archive_entry_filetype(entry) == AE_IFREG)
                budget.copy(reader.get(), writer.get());
            if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
                failArchive(writer.get());
        }
        if (archive_write_close(writer.get()) != ARCHIVE_OK)
            failArchive(writer.get());
        const fs::path top = QFile::encodeName(root).toStdString();
        applyModes(top);
        checkLinks(top);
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
