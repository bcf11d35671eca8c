#pragma once

#include <QString>
#include <QStringList>

namespace Zozodadi {

// Where saves under way make their staging folders, kept in a small file so
// that the next start finds what a save killed half-way left, wherever it
// was saving: a new folder holds no package anyone remembers. A save lists
// its staging folder before making it and takes it off once the folder is
// gone; the start clears every folder listed and keeps only those that
// stay. The file is a JSON array of absolute paths, written atomically,
// readable by the user alone.
//
// Best effort: a list that cannot be written only loses what it would have
// found, and a file that does not read (or is larger than maximumBytes)
// reads as an empty list. Edits are made one at a time in the process, from
// any thread.
class StagingFolders {
public:
    // The file holds at most this many paths, the newest; a start clears
    // them, so only saves killed one after the other, with no start
    // between, come near it.
    static constexpr qsizetype maximumPaths = 64;
    // A file larger than this is no list: far above maximumPaths long paths.
    static constexpr qint64 maximumBytes = 1024 * 1024;

    // No list is kept for an empty `file`.
    explicit StagingFolders(QString file);

    // A staging folder a save is about to make: on the list from when this
    // is made until it goes, when the folder is gone again.
    class Listed {
    public:
        Listed(QString file, QString path);
        ~Listed();
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;

    private:
        QString m_file;
        QString m_path;
    };

    // Lists `path`, a folder about to be made. False when the list could not
    // be written (a warning says why).
    bool add(const QString& path) const;
    // Takes `path` off the list when nothing is there any more.
    void removeIfGone(const QString& path) const;
    // Takes each of `paths` off the list when nothing is there any more.
    void removeIfGone(const QStringList& paths) const;
    QStringList paths() const;

private:
    QStringList read() const;
    bool write(const QStringList& paths) const;

    QString m_file;
};

} // namespace Zozodadi
