#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace Zozodadi::WorkingFolders {

// A folder made for one save or open, removed with everything in it when
// the operation ends, however it ends. It is locked meanwhile (an advisory
// lock the system drops with the process), so that a clean-up of folders
// left behind passes over it while it is in use.
class WorkingFolder {
public:
    WorkingFolder(const QString& parent, const QString& name, QFile::Permissions permissions);
    // Whatever is left in it, whatever its modes: an old package set aside
    // may hold folders its owner made read-only.
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
    int m_lock = -1;
};

// The name every working folder has: "zozodadi-" and a new UUID in its
// 36-character form; a staging folder beside a package has a "." before it.
QString workingName();

// What a leftover working folder may hold: the temporary folder's only the
// bundle's archive; a staging folder the package being unpacked (or the old
// one swapped out) and the old package set aside.
inline const QString bundleName = QStringLiteral("caderno.zip");
inline const QString asideName = QStringLiteral("anterior");

enum class Working { temporary, staging };

// Whether `name` is exactly a name workingName() gives (with the staging
// folder's ".").
bool isWorkingName(const QString& name, Working kind);

// The paths in `folder` named as working folders of `kind`: folders, and
// what else is neither a folder nor a file (a dangling link, a socket), as
// a listing of folders and system entries gives them. Listed on the
// caller's thread: a folder made after this (a save that starts later) is
// never among them.
QStringList workingFoldersIn(const QString& folder, Working kind);

// Removes the working folder `path` that a save or an open left behind (it
// was killed, or failed to remove it), if it is beyond doubt one of ours and
// no longer in use: a folder, not a link, of this user, closed to everyone
// else as we make them, holding only what we put there, and not locked by
// an operation under way. Anything else stays, without a word. Runs off the
// main thread.
void removeLeftover(const QString& path, Working kind);

} // namespace Zozodadi::WorkingFolders
