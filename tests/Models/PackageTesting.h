#pragma once

// What the tests of notebook packages share: zip archives made and read by
// the test itself with libarchive (hostile ones included), a folder read back
// whole, links and all, and the archive sent in an import's multipart body.

#include "Models/NotebookFileError.h"
#include "Services/ServiceError.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace PackageTesting {

using namespace Zozodadi;

// The test reads and writes names as UTF-8 whatever the process's locale (a
// run in the "C" locale checks that the archiver does not depend on it).
struct Utf8Locale {
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    locale_t previous = uselocale(utf8);
    ~Utf8Locale()
    {
        uselocale(previous);
        freelocale(utf8);
    }
};

// One entry of a zip made by the test. Links carry their target in `data`.
// The mode stored is 0755 for a folder and 0644 for a file unless given.
struct Item {
    enum Kind { file, folder, symlink };
    Kind kind;
    QByteArray name;
    QByteArray data = {};
    int mode = -1;

    static Item makeFile(QByteArray name, QByteArray data, int mode = -1)
    {
        return { file, std::move(name), std::move(data), mode };
    }
    static Item makeFolder(QByteArray name, int mode = -1) { return { folder, std::move(name), {}, mode }; }
    static Item makeLink(QByteArray name, QByteArray target) { return { symlink, std::move(name), std::move(target) }; }
};

// A zip archive holding `items` in order, names as given (absolute paths and
// ".." included: the writer stores what it is told) and marked as UTF-8.
inline QByteArray makeZip(const QList<Item>& items)
{
    const Utf8Locale locale;
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_set_options(writer.get(), "hdrcharset=UTF-8");
    QByteArray zip(4 * 1024 * 1024, '\0');
    size_t used = 0;
    if (archive_write_open_memory(writer.get(), zip.data(), size_t(zip.size()), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer.get()));
    for (const Item& item : items) {
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_update_pathname_utf8(entry.get(), item.name.constData());
        archive_entry_set_perm(entry.get(), item.mode >= 0 ? item.mode : item.kind == Item::folder ? 0755 : 0644);
        archive_entry_set_mtime(entry.get(), 1714564800, 0);
        switch (item.kind) {
        case Item::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case Item::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Item::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_update_symlink_utf8(entry.get(), item.data.constData());
            break;
        }
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(writer.get()));
        if (item.kind == Item::file && !item.data.isEmpty())
            archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size()));
    }
    archive_write_close(writer.get());
    zip.truncate(qsizetype(used));
    return zip;
}

// A zip's entries by name: a file's bytes, "->" and a link's target, or "/"
// for a folder (named without its closing "/").
inline QMap<QString, QByteArray> zipEntries(const QByteArray& zip)
{
    const Utf8Locale locale;
    const std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), zip.constData(), size_t(zip.size())) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(reader.get()));
    QMap<QString, QByteArray> entries;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            entries.insert(name, "/");
            break;
        case AE_IFLNK:
            entries.insert(name, "->" + QByteArray(archive_entry_symlink_utf8(entry)));
            break;
        default: {
            QByteArray data(archive_entry_size(entry), '\0');
            archive_read_data(reader.get(), data.data(), size_t(data.size()));
            entries.insert(name, data);
        }
        }
    }
    return entries;
}

// A folder's contents by relative path, read as zipEntries() reads a zip; no
// link is followed, and something neither file, folder nor link reads "?".
inline QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            const std::filesystem::path target
                = std::filesystem::read_symlink(QFile::encodeName(info.filePath()).toStdString());
            contents.insert(name, "->" + QByteArray(target.c_str()));
        } else if (info.isDir()) {
            contents.insert(name, "/");
        } else if (!info.isFile()) {
            contents.insert(name, "?"); // a pipe or a device: never opened
        } else {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            contents.insert(name, file.readAll());
        }
    }
    return contents;
}

// The names in a folder, hidden ones included.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The file part of a one-part multipart body: what lies between the blank
// line after the part's headers and the closing delimiter.
inline QByteArray uploadedFile(const QByteArray& body)
{
    const qsizetype start = body.indexOf("\r\n\r\n");
    const qsizetype end = body.lastIndexOf("\r\n--");
    return start < 0 || end < start ? QByteArray() : body.mid(start + 4, end - start - 4);
}

// For the time of a scope, a process run as root acts as the user "nobody",
// so that the modes of files and folders bind it as they bind any user (root
// passes every check of a mode); a process run as another user stays as it
// is. Make it before the files and folders the case works in, which are then
// that user's. `acting()` is false when the change was refused.
class AsPlainUser {
public:
    AsPlainUser()
        : m_root(::geteuid() == 0)
    {
        if (!m_root)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        m_groups.resize(size_t(std::max(::getgroups(0, nullptr), 0)));
        if (::getgroups(int(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        m_acting = ::setgroups(0, nullptr) == 0 && ::setegid(gid) == 0 && ::seteuid(uid) == 0;
    }
    ~AsPlainUser()
    {
        if (!m_root)
            return;
        (void)::seteuid(0);
        (void)::setegid(0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

    bool acting() const { return !m_root || m_acting; }

private:
    const bool m_root;
    bool m_acting = false;
    std::vector<gid_t> m_groups;
};

// The leads of the archiver's failures: writing a package (saving) and
// reading one (opening).
inline const QString toolLead = QStringLiteral("Não foi possível gravar o caderno no disco: ");
inline const QString readLead = QStringLiteral("Não foi possível ler o caderno no disco: ");

// How a step failed: the text it threw and of which kind it was.
struct Failure {
    enum Kind { none, service, tool, file, other };
    Kind kind = none;
    QString text;
};

template <class Step> Failure failureOf(Step step)
{
    try {
        step();
    } catch (const ServiceError& error) {
        return { Failure::service, error.description() };
    } catch (const Zozodadi::NotebookFileError& error) {
        return { error.kind() == Zozodadi::NotebookFileError::Kind::toolFailed ? Failure::tool : Failure::file,
            error.description() };
    } catch (const std::exception& error) {
        return { Failure::other, QString::fromUtf8(error.what()) };
    }
    return {};
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}

} // namespace PackageTesting
