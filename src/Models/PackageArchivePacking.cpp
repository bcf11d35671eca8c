// Packing a notebook's folder into a zip archive for the service.

#include "Models/PackageArchive.h"
#include "Models/PackageArchiveHelpers.h"

#include <QFile>
#include <archive_entry.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Zozodadi::PackageArchive {

namespace {

namespace fs = std::filesystem;

using namespace PackageArchiveHelpers;

// One item of the folder being packed, as the archive stores it.
struct Item {
    QByteArray name; // relative, UTF-8
    struct stat status;
};

void writeHeader(archive* writer, const Item& item, const QByteArray& link = {})
{
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_update_pathname_utf8(entry.get(), item.name.constData());
    archive_entry_set_filetype(entry.get(), item.status.st_mode & S_IFMT);
    // Permissions only: set-id bits mean nothing to whoever unpacks it.
    archive_entry_set_perm(entry.get(), item.status.st_mode & 0777);
    archive_entry_set_mtime(entry.get(), item.status.st_mtim.tv_sec, item.status.st_mtim.tv_nsec);
    archive_entry_set_size(entry.get(), S_ISREG(item.status.st_mode) ? item.status.st_size : 0);
    if (!link.isNull())
        archive_entry_update_symlink_utf8(entry.get(), link.constData());
    if (archive_write_header(writer, entry.get()) < ARCHIVE_WARN)
        failArchive(writer, Doing::reading);
}

// A plain file's bytes, opened without following a link (the item may have
// been swapped for one since it was listed) and without waiting on a pipe.
void writeFile(archive* writer, const fs::path& path, Item item)
{
    const QString shown = QFile::decodeName(item.name);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        fail(QStringLiteral("não foi possível ler %1: %2").arg(shown, systemReason()), Doing::reading);
    const std::unique_ptr<int, void (*)(int*)> closing(new int(descriptor), [](int* open) {
        ::close(*open);
        delete open;
    });
    if (::fstat(descriptor, &item.status) != 0 || !S_ISREG(item.status.st_mode))
        fail(QStringLiteral("não foi possível ler %1").arg(shown), Doing::reading);
    writeHeader(writer, item);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t read = ::read(descriptor, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            fail(QStringLiteral("não foi possível ler %1: %2").arg(shown, systemReason()), Doing::reading);
        if (read == 0)
            return;
        if (archive_write_data(writer, buffer.data(), size_t(read)) < 0)
            failArchive(writer, Doing::reading);
    }
}

void packItem(archive* writer, const fs::path& root, const fs::path& path, const Item& item)
{
    switch (item.status.st_mode & S_IFMT) {
    case S_IFDIR:
        writeHeader(writer, item);
        break;
    case S_IFLNK: {
        // Where a link leads out of the package is the user's own disk: its
        // path is not the service's to know, nor what lies there.
        if (!leadsInside(root, QFile::decodeName(item.name)))
            fail(QStringLiteral("o caderno traz um atalho que sai da pasta dele: %1").arg(QFile::decodeName(item.name)),
                Doing::reading);
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            fail(QStringLiteral("não foi possível ler o atalho %1").arg(QFile::decodeName(item.name)),
                Doing::reading);
        writeHeader(writer, item, QByteArray(target.c_str()));
        break;
    }
    case S_IFREG:
        writeFile(writer, path, item);
        break;
    default:
        break;
    }
}

} // namespace

void pack(const QString& folder, const QString& zip)
{
    const Utf8Locale utf8;
    // Without a closing "/", which would have the system follow a link.
    const QString cleaned = QDir::cleanPath(folder);
    const fs::path root = QFile::encodeName(cleaned).toStdString();
    // The package itself is a folder, not a link to one: a link would pack
    // whatever it points to, as links inside are never followed either.
    struct stat status;
    if (::lstat(root.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        fail(QStringLiteral("%1 é um atalho, não uma pasta de caderno").arg(native(cleaned)), Doing::reading);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(root, error)))
        fail(QStringLiteral("%1 não é uma pasta de caderno").arg(native(folder)), Doing::reading);

    const Archive writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    // Marked as UTF-8 in the archive, for whoever reads it.
    archive_write_set_options(writer.get(), "hdrcharset=UTF-8");
    if (archive_write_open_filename(writer.get(), QFile::encodeName(zip).constData()) != ARCHIVE_OK)
        failArchive(writer.get(), Doing::reading);
    try {
        // Folder links are listed, never entered.
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            Item item { QByteArray(it->path().lexically_relative(root).c_str()), {} };
            if (::lstat(it->path().c_str(), &item.status) != 0)
                fail(QStringLiteral("não foi possível ler %1: %2").arg(QFile::decodeName(item.name), systemReason()),
                    Doing::reading);
            packItem(writer.get(), root, it->path(), item);
        }
        if (error)
            fail(QStringLiteral("não foi possível ler a pasta %1").arg(native(folder)), Doing::reading);
        if (archive_write_close(writer.get()) != ARCHIVE_OK)
            failArchive(writer.get(), Doing::reading);
    } catch (...) {
        // Nothing half packed is left for anyone to send.
        QFile::remove(zip);
        throw;
    }
}

} // namespace Zozodadi::PackageArchive
