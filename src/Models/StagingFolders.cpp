/*
 * Keeps a JSON list of staging-folder paths in one file, with no copy held in memory. Every public
 * edit takes one process-wide mutex, rereads the file, changes the list and writes it back, so an
 * edit on the main thread and one on a worker never lose each other's paths. A Listed adds its
 * path when it is made and, when it is destroyed, takes that path off only if nothing exists there
 * any more. An empty file name turns every call into a no-op.
 */
#include "Models/StagingFolders.h"

#include "Services/LocalArchive.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <sys/stat.h>

namespace Zozodadi {

namespace {

Q_LOGGING_CATEGORY(lcStaging, "studio.daziziv.zozodadi.Staging")

// A save edits the list on the main thread while the start's clean-up may
// edit it from a worker: one edit at a time, each reading the file afresh.
QMutex& editing()
{
    static QMutex mutex;
    return mutex;
}

// lstat does not follow links, so a dangling link still counts as there and keeps its path listed.
bool isThere(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

StagingFolders::StagingFolders(QString file)
    : m_file(std::move(file))
{
}

StagingFolders::Listed::Listed(QString file, QString path)
    : m_file(std::move(file))
    , m_path(std::move(path))
{
    // A throwaway StagingFolders is enough, because each edit reads the file afresh under the
    // lock; whether add() failed is not kept.
    StagingFolders(m_file).add(m_path);
}

StagingFolders::Listed::~Listed()
{
    StagingFolders(m_file).removeIfGone(m_path);
}

bool StagingFolders::add(const QString& path) const
{
    if (m_file.isEmpty())
        return false;
    const QMutexLocker lock(&editing());
    QStringList paths = read();
    // Removing and then appending moves a path that is already listed to the end, so the list
    // holds no duplicates and stays oldest first.
    paths.removeAll(path);
    paths.append(path);
    // For example, 64 paths plus a new one make 65, and remove(0, 1) drops only the oldest.
    if (paths.size() > maximumPaths)
        paths.remove(0, paths.size() - maximumPaths);
    return write(paths);
}

void StagingFolders::removeIfGone(const QString& path) const
{
    removeIfGone(QStringList { path });
}

void StagingFolders::removeIfGone(const QStringList& gone) const
{
    if (m_file.isEmpty() || gone.isEmpty())
        return;
    const QMutexLocker lock(&editing());
    QStringList paths = read();
    const qsizetype before = paths.size();
    for (const QString& path : gone) {
        if (!isThere(path))
            paths.removeAll(path);
    }
    // The file is rewritten only when a path actually went.
    if (paths.size() != before)
        write(paths);
}

QStringList StagingFolders::paths() const
{
    if (m_file.isEmpty())
        return {};
    const QMutexLocker lock(&editing());
    return read();
}

QStringList StagingFolders::read() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return {};
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return {};
    QStringList paths;
    for (const QJsonValue& value : document.array()) {
        // A list with one element that is not a path is no list.
        if (!value.isString() || value.toString().isEmpty())
            return {};
        paths.append(value.toString());
    }
    // A longer list in the file keeps only its newest 64 paths.
    if (paths.size() > maximumPaths)
        paths.remove(0, paths.size() - maximumPaths);
    return paths;
}

bool StagingFolders::write(const QStringList& paths) const
{
    if (paths.isEmpty()) {
        // An empty list deletes the file; it counts as written when the removal worked or nothing
        // is at that path.
        if (QFile::remove(m_file) || !isThere(m_file))
            return true;
        qCWarning(lcStaging).noquote()
            << QStringLiteral("Zozodadi: não foi possível apagar a lista de pastas de preparo %1").arg(m_file);
        return false;
    }
    // Paths of the user's folders: for the user's eyes only.
    try {
        LocalArchive::writeAtomically(
            m_file, QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
    } catch (const ArchiveError& error) {
        qCWarning(lcStaging).noquote() << QStringLiteral(
            "Zozodadi: não foi possível guardar a lista de pastas de preparo: %1")
                                              .arg(error.description());
        return false;
    }
    return true;
}

} // namespace Zozodadi
