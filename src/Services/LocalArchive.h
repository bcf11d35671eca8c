#pragma once

#include "Models/Contracts/Contracts.h"
#include "Services/WholeFile.h"

#include <QList>
#include <QString>
#include <exception>
#include <optional>

namespace Zozodadi {

// Why a save or a removal of the local archive did not happen. The text
// names the step and the path, followed by the system's own reason when
// there is one; callers log it or drop it.
class ArchiveError : public std::exception {
public:
    enum class Kind {
        UnsafeName, // the id cannot be a file name; nothing was touched
        Folder, // a folder could not be made
        Write, // the file could not be written and replaced
    };

    ArchiveError(Kind kind, QString path, QString reason = {});

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_description;
    QByteArray m_utf8;
};

// A folder of local JSON copies of what the service returned (the notebook
// list, each notebook's production list, each production's detail), beside
// the productions' audio files, so the last known state shows while the
// service cannot be reached:
//
//   notebooks.json                         list of Notebook
//   Cadernos/<notebook id>-producoes.json  list of Production
//   Produções/<production id>.json         one ProductionDetail
//   Produções/<production id>.m4a          audio, written by the player
//
// Account archives lie at "Contas/<account key>" below the archive they are
// scoped from. Loads never fail and create nothing: a missing, unreadable or
// partly bad copy, or one larger than the service's answer of its kind may
// be, reads as empty or none; a text in it longer than its cap is cut as it
// is read (Models/Contracts/ContractLimits.h). Saves make every missing folder
// (0700), write the file atomically, set it to 0600 and throw the failing
// step's error (ArchiveError, or the coding's EncodingError). An id that is
// not a safe file name reads as no copy, and saving or removing with it is
// refused with ArchiveError::Kind::UnsafeName before any file is touched.
// A small value; every call goes to the disk anew.
class LocalArchive {
public:
    explicit LocalArchive(QString directory);

    // "Zozodadi" in the user's data folder, fixed on first use. Creates nothing.
    static const LocalArchive& standard();

    // The archive of one pair of service address and token, "Contas/" and the
    // account key below this one's folder. Pure computation.
    LocalArchive scoped(const QString& serviceURL, const QString& token) const;
    // SHA-256, as 64 lower-case hexadecimal digits, of the address with every
    // "/" taken from both ends, a line feed, and the token as given.
    static QString accountKey(const QString& serviceURL, const QString& token);

    const QString& directory() const { return m_directory; }
    // The folder of the productions' details and audio ("Produções", NFC).
    QString productionsDirectory() const;

    QList<Notebook> loadNotebooks() const;
    void saveNotebooks(const QList<Notebook>& notebooks) const;

    QList<Production> loadProductions(const QString& notebookID) const;
    void saveProductions(const QList<Production>& productions, const QString& notebookID) const;

    std::optional<ProductionDetail> loadProduction(const QString& id) const;
    // Named after the detail's own id.
    void saveProduction(const ProductionDetail& detail) const;
    // Deletes the detail's copy, never its audio. A missing file or a failed
    // delete is ignored; only an unsafe id throws (UnsafeName).
    void removeProduction(const QString& id) const;

    // Writes `bytes` to `path` atomically (a reader sees either the whole
    // old file or the whole new one, and a disk that fails on the way leaves
    // the old one), making every missing folder on the way with 0700. The
    // file is the owner's alone, or as a file of the user's would be
    // (WholeFile::Access). Throws ArchiveError (Folder or Write).
    static void writeAtomically(const QString& path, const QByteArray& bytes,
                                Zozodadi::WholeFile::Access access = Zozodadi::WholeFile::Access::owner);

    bool operator==(const LocalArchive&) const = default;

private:
    QString notebooksPath() const;
    // Empty when the id is not a safe name.
    QString productionListPath(const QString& notebookID) const;
    QString productionPath(const QString& id) const;

    template <class T> void save(const T& value, const QString& path) const;

    QString m_directory;
};

} // namespace Zozodadi
