#include "Models/WorkingFolders.h"

#include "Models/NotebookFileError.h"
#include "Models/NotebookFiles.h"
#include "Models/PackageArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zozodadi::WorkingFolders {

WorkingFolder::WorkingFolder(const QString& parent, const QString& name, QFile::Permissions permissions)
    : m_path(parent + QLatin1Char('/') + name)
{
    if (!QDir().mkdir(m_path, permissions))
        throw NotebookFileError::fileFailed(QStringLiteral("Não foi possível criar a pasta %1.")
                                                .arg(QDir::toNativeSeparators(m_path)));
    m_lock = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

WorkingFolder::~WorkingFolder()
{
    PackageArchive::removeAll(m_path);
    if (m_lock >= 0)
        ::close(m_lock);
}

namespace {

const QString workingPrefix = QStringLiteral("zozodadi-");

} // namespace

QString workingName()
{
    return workingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isWorkingName(const QString& name, Working kind)
{
    const QString prefix = kind == Working::staging ? QLatin1Char('.') + workingPrefix : workingPrefix;
    if (!name.startsWith(prefix))
        return false;
    const QString rest = name.mid(prefix.size());
    const QUuid uuid = QUuid::fromString(rest);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == rest;
}

// The temporary folder is the system's, shared with every program, and may
// hold thousands of entries: their names are read as the system gives them
// and only those with our prefix become paths and are looked at, which
// takes a fraction of a listing that makes each entry a file's details
// first (milliseconds of every start, for a folder of a thousand entries).
QStringList workingFoldersIn(const QString& folder, Working kind)
{
    const QString prefix = kind == Working::staging ? QLatin1Char('.') + workingPrefix : workingPrefix;
    const QByteArray encodedPrefix = QFile::encodeName(prefix);
    QStringList found;
    DIR* entries = opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return found;
    const QDir dir(folder);
    while (const dirent* entry = readdir(entries)) {
        if (std::strncmp(entry->d_name, encodedPrefix.constData(), size_t(encodedPrefix.size())) != 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!isWorkingName(name, kind))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isDir() || !info.isFile())
            found.append(info.filePath());
    }
    closedir(entries);
    found.sort();
    return found;
}

namespace {

// Whether the staging folder `path`, holding `names`, may go: it holds only
// what a save puts there, and never the one copy of a package. A package
// set aside ("anterior") is the old package only while the new one stands
// in its place: when nothing does (the save stopped between the two moves),
// or it cannot be told which package it was, the folder stays.
bool stagingMayGo(const QString& path, const QStringList& names)
{
    QStringList packages;
    bool aside = false;
    for (const QString& name : names) {
        if (name == asideName)
            aside = true;
        else if (NotebookFiles::isPackageName(name))
            packages.append(name);
        else
            return false;
    }
    if (packages.size() > 1)
        return false;
    if (!aside)
        return true;
    struct stat status;
    return packages.size() == 1
        && ::lstat(QFile::encodeName(QFileInfo(path).absolutePath() + QLatin1Char('/') + packages.constFirst())
                       .constData(),
               &status)
        == 0;
}

} // namespace

void removeLeftover(const QString& path, Working kind)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 077) != 0)
        return;
    const int lock = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0)
        return;
    struct stat opened;
    const bool same = ::fstat(lock, &opened) == 0 && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino;
    if (same && ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
        const QStringList names
            = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const bool ours = kind == Working::staging
            ? stagingMayGo(path, names)
            : std::all_of(names.cbegin(), names.cend(), [](const QString& entry) { return entry == bundleName; });
        if (ours)
            PackageArchive::removeAll(path);
    }
    ::close(lock);
}

} // namespace Zozodadi::WorkingFolders
