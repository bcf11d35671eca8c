#pragma once

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <optional>

namespace Zozodadi {

// A file written whole or not at all. The bytes go into a new file beside
// the destination (on its file system, so that it can be put in place by
// renaming); commit() then checks every step a disk can fail at: each
// write, the flush to the device (fsync, where a file system that only
// found out late reports a full disk or a failing device), the close, and
// the file read back against what was written. Only a file that passed all
// of them replaces the destination, in one rename, and the folder is then
// flushed too, so that the new name survives a power cut. Until then, and
// whatever fails, the destination stays as it was, and the new file goes
// with this object.
//
// QSaveFile does most of this but lets a failed flush to the device pass,
// and reports why it failed as a kind of error rather than the system's
// reason; a caller words that reason for the user from the `error` number.
class WholeFile {
public:
    // Who may read the new file.
    enum class Access {
        // The owner alone (0600), whatever the umask: the user's local
        // copies. A link at the destination is replaced, never followed.
        owner,
        // As the file it replaces, or as a new file of the user's (0666
        // less the umask); a link at the destination is followed, and the
        // file it leads to is replaced. What the user picked in a panel.
        user,
    };

    // Why a step failed: the file or folder it failed on, and the system's
    // error number (errno).
    struct Failure {
        QString path;
        int error = 0;
    };

    explicit WholeFile(QString destination, Access access = Access::owner);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the new file. An existing destination that is a folder, or
    // that the user may not write, fails here.
    std::optional<Failure> open();
    // Appends `bytes`, all of them or a failure.
    std::optional<Failure> write(QByteArrayView bytes);
    // Flushes, checks and puts the file in place of the destination (see
    // above). After a failure nothing is left of the new file.
    std::optional<Failure> commit();
    // Drops what was written; the destination stays as it was.
    void cancel();

    // The bytes written so far.
    qint64 size() const { return m_size; }
    // The destination, with a link followed for Access::user.
    const QString& destination() const { return m_destination; }

    // Writes `bytes` as the whole file `destination`: open(), write() and
    // commit() in one.
    static std::optional<Failure> replace(
        const QString& destination, QByteArrayView bytes, Access access = Access::owner);

private:
    std::optional<Failure> failure(const QString& path);
    std::optional<Failure> readBack();

    QString m_destination;
    Access m_access;
    QString m_temporary;
    int m_descriptor = -1;
    qint64 m_size = 0;
    // What was written, to tell the bytes read back from them; a check of
    // integrity, not of safety.
    QCryptographicHash m_written { QCryptographicHash::Blake2b_256 };
};

} // namespace Zozodadi
