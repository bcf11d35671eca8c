#pragma once

#include "Desktop/Formats.h"
#include "Models/Contracts/Contracts.h"
#include "Services/ServiceClient.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace Zozodadi {

class FilePanels;

// Notebook package files: a copy of a notebook on the user's disk, a folder
// "<name>.zozodadi" holding the service's notebook bundle unpacked, shown by
// the file panels as one document. Saving asks the service for the bundle (a
// zip archive), unpacks it where the user chose, gives the package the
// notebook document icon and remembers where that notebook was saved.
// Opening packs a package into a zip archive and hands it to the service,
// which imports it as a notebook, new or already known. What a package holds
// is the service's business: it is moved between the service and the disk,
// never read.
//
// The remembered places live in the settings under `key`, a map from
// notebook id to the package's absolute path, shared by every account; an
// entry is written after every save and open that succeeded and never
// removed. Each save or open works in a fresh folder "zozodadi-<UUID>" of
// the temporary folder, which holds "caderno.zip" and is removed at the end
// whatever happens. The archive is unpacked and packed in process, on a
// worker thread (Models/PackageArchive.h).
//
// Replacing a package never loses the old one: the new one is unpacked into
// a staging folder beside the destination (on its file system, so that it
// can be put in place by renaming), swapped in, and only then is the old one
// removed. A save that fails leaves the old package and the remembered place
// as they were. Each save lists its staging folder before it begins
// (StagingFolders), so that what a save killed half-way leaves is found at
// the next start wherever it was saving.
//
// Main thread only. Two saves or opens may run at once, each in its own
// folders; for one notebook the later one's place is remembered.
class NotebookFiles {
public:
    // The settings key of the remembered places.
    static const QString key;
    // A package's extension, and its type as the desktop's MIME database
    // names it (installed with the application).
    static const QString extension;
    static const QString contentType;

    // Where the work happens: the temporary folder in which each save and
    // open makes its working folder, the folder that keeps the icon
    // pictures the file manager shows (outside the packages, which hold the
    // service's bundle and nothing else), and the file that lists the
    // staging folders of saves under way (none: no list is kept).
    struct Places {
        QString temporary;
        QString icons;
        QString stagingList {};
    };
    // The system's temporary folder, "studio.daziziv.zozodadi/Icones" in
    // the user's cache folder, and "salvamentos-em-curso.json" in the
    // application's data folder (where the local archive lives).
    static Places standardPlaces();

    explicit NotebookFiles(std::shared_ptr<QSettings> settings, Places places = standardPlaces());

    // Whether a path names a package by its extension, exactly "zozodadi".
    static bool isPackageName(const QString& path);
    // The outermost package that `path` lies inside (not `path` itself),
    // looking at the path as given and at where its links lead; none when
    // it lies in no package. A package is one item: nothing is ever saved
    // into one.
    static std::optional<QString> enclosingPackage(const QString& path);
    // What the user reads when a place to save lies inside `package`.
    static QString insidePackageText(const QString& package);

    // The remembered places; anything stored under `key` but a map of texts
    // reads as empty.
    QHash<QString, QString> paths() const;
    // The remembered package of a notebook; none when nothing is remembered
    // or nothing exists at the remembered path.
    std::optional<QUrl> url(const QString& notebookID) const;
    // Asks where to save `notebook`: a save panel titled "Salvar caderno",
    // for packages only, proposing the name PackageName::suggested() makes
    // of its title. A chosen name without the extension gets it. None when
    // the panel is not confirmed.
    std::optional<QString> chooseLocation(const Notebook& notebook, FilePanels& panels) const;

    // Saves `notebook` as the package `destination`: the service's bundle,
    // unpacked, in place of whatever was there; a destination inside a
    // package is refused before anything is asked. Then sets the package's icon
    // (the document icon with `latestFormat`'s badge, none for no badge;
    // best effort) and remembers the place. Throws the service's error, or
    // NotebookFileError.
    QCoro::Task<void> write(
        Notebook notebook, QString destination, ServiceClient client, std::optional<FormatKind> latestFormat);
    // Packs the package at `package` and hands it to the service; remembers
    // the package as the place of the notebook the service answers with.
    // Throws NotebookFileError, or the service's error.
    QCoro::Task<BundleImport> importPackage(QString package, ServiceClient client);

    // The picture set as a package's icon for `format`, in the icons folder.
    QString iconFile(std::optional<FormatKind> format) const;

    // Removes, off the main thread, the working folders that saves and
    // opens cut short (the application was killed) left in the temporary
    // folder, beside the remembered packages, and where the staging list
    // says saves were made; a save does the same beside its destination
    // first. Only a folder beyond doubt of ours and not in use goes: named
    // exactly as we name them, this user's, closed to everyone else, holding
    // only what we put there, and never the one copy of a package. The list
    // keeps the folders that stay. Called at start.
    QFuture<void> removeLeftovers() const;

private:
    // What the operations need after their first pause: they take their own
    // copy, so that they never reach back into this object, which may be
    // gone by then.
    struct State {
        std::shared_ptr<QSettings> settings;
        Places places;
    };

    static QHash<QString, QString> read(const QSettings& settings);
    // Removes the leftovers among the given staging and temporary working
    // folders, on a worker thread, then takes the staging folders gone off
    // the list in `stagingList`.
    static QFuture<void> removeLeftovers(QStringList staging, QStringList temporary, QString stagingList);
    static void remember(const State& state, const QString& notebookID, const QString& path);
    static QString iconFile(const Places& places, std::optional<FormatKind> format);

    State m_state;
};

} // namespace Zozodadi
