#include "Models/NotebookFiles.h"

#include "Desktop/FileManager.h"
#include "Desktop/FilePanels.h"
#include "Look/Icons/IconArt.h"
#include "Models/NotebookFileError.h"
#include "Models/PackageArchive.h"
#include "Models/PackageName.h"
#include "Models/StagingFolders.h"
#include "Models/WorkingFolders.h"
#include "Services/LocalArchive.h"
#include "Services/WholeFile.h"
#include "Text/SystemReason.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace Zozodadi {

namespace {

constexpr int iconPixels = 512;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

using namespace WorkingFolders;

// The working folders hold the notebook's bundle: nobody else may read it.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Starts `work` on a worker thread; awaiting the future gives its failure,
// if any, for rethrow() on the awaiting coroutine's thread.
QFuture<std::exception_ptr> offMainThread(std::function<void()> work)
{
    return QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
            return {};
        } catch (...) {
            return std::current_exception();
        }
    });
}

void rethrow(const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
}

[[noreturn]] void failPlacing(const QString& destination)
{
    throw NotebookFileError::fileFailed(QStringLiteral("Não foi possível pôr o caderno em %1: %2")
                                            .arg(native(destination), SystemReason::ofLastError()));
}

// Puts the unpacked package in place of whatever is at `destination`. Both
// lie in the same folder, so each step is one rename. What was there ends
// up inside `aside`'s folder, removed with it afterwards; at no moment is
// the old package gone before the new one has taken its place.
void putInPlace(const QString& unpacked, const QString& destination, const QString& aside)
{
    const QByteArray from = QFile::encodeName(unpacked);
    const QByteArray to = QFile::encodeName(destination);
    struct stat status;
    if (::lstat(to.constData(), &status) != 0) {
        if (::rename(from.constData(), to.constData()) != 0)
            failPlacing(destination);
        return;
    }
    // One atomic swap where the file system can do it.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        failPlacing(destination);
    // Else the old one steps aside first, and back when the new one cannot
    // take its place.
    const QByteArray old = QFile::encodeName(aside);
    if (::rename(to.constData(), old.constData()) != 0)
        failPlacing(destination);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int reason = errno;
        ::rename(old.constData(), to.constData());
        errno = reason;
        failPlacing(destination);
    }
}

// The package's new name reaches the device with its folder, so that a
// power cut after "Salvo" finds the new package there; a file system that
// cannot flush a folder loses nothing by it.
void flushFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Draws the icon picture into the icons folder; false when it cannot be
// written, and then no icon is set.
bool drawIcon(const QString& file, std::optional<FormatKind> format)
{
    try {
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        const QByteArray png = IconArt::png(IconArt::documentIcon(iconPixels, format), iconPixels);
        return !WholeFile::replace(file, png, WholeFile::Access::user);
    } catch (const IconArt::FileError&) {
        return false;
    }
}

} // namespace

const QString NotebookFiles::key = QStringLiteral("notebookFiles");
const QString NotebookFiles::extension = QStringLiteral("zozodadi");
const QString NotebookFiles::contentType = QStringLiteral("inode/x-studio.daziziv.zozodadi.caderno");

NotebookFiles::Places NotebookFiles::standardPlaces()
{
    return { QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/studio.daziziv.zozodadi/Icones"),
        LocalArchive::standard().directory() + QStringLiteral("/salvamentos-em-curso.json") };
}

NotebookFiles::NotebookFiles(std::shared_ptr<QSettings> settings, Places places)
    : m_state { std::move(settings), std::move(places) }
{
}

QHash<QString, QString> NotebookFiles::read(const QSettings& settings)
{
    const QVariant stored = settings.value(key);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, QString> paths;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        paths.insert(it.key(), it.value().toString());
    }
    return paths;
}

QHash<QString, QString> NotebookFiles::paths() const
{
    return read(*m_state.settings);
}

void NotebookFiles::remember(const State& state, const QString& notebookID, const QString& path)
{
    QHash<QString, QString> paths = read(*state.settings);
    paths.insert(notebookID, path);
    QVariantMap map;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        map.insert(it.key(), it.value());
    state.settings->setValue(key, map);
}

std::optional<QUrl> NotebookFiles::url(const QString& notebookID) const
{
    const QString path = paths().value(notebookID);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

bool NotebookFiles::isPackageName(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).suffix() == extension;
}

std::optional<QString> NotebookFiles::enclosingPackage(const QString& path)
{
    // As given, and as the system resolves the part of it that exists: a
    // link may lead into a package under another name.
    const QFileInfo given(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList forms { given.filePath() };
    QString existing = given.absolutePath();
    QString rest = given.fileName();
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        rest = QFileInfo(existing).fileName() + QLatin1Char('/') + rest;
        existing = QFileInfo(existing).absolutePath();
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (!resolved.isEmpty())
        forms.append(QDir::cleanPath(resolved + QLatin1Char('/') + rest));
    for (const QString& form : forms) {
        const QStringList parts = form.split(QLatin1Char('/'));
        // Every folder on the way, the last part (the place itself) left out.
        for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
            if (isPackageName(parts.at(i)))
                return parts.mid(0, i + 1).join(QLatin1Char('/'));
        }
    }
    return std::nullopt;
}

QString NotebookFiles::insidePackageText(const QString& package)
{
    return QStringLiteral("Não é possível salvar um caderno dentro de outro caderno (%1). Escolha uma pasta fora dele.")
        .arg(QFileInfo(package).fileName());
}

std::optional<QString> NotebookFiles::chooseLocation(const Notebook& notebook, FilePanels& panels) const
{
    const std::optional<QString> chosen = panels.save({
        .title = QStringLiteral("Salvar caderno"),
        .contentTypes = { contentType },
        .suggestedName = PackageName::suggested(notebook.title),
        .canCreateFolders = true,
    });
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // Without its extension the folder would not be taken for a package.
    if (QFileInfo(*chosen).suffix() != extension)
        return *chosen + QLatin1Char('.') + extension;
    return chosen;
}

QString NotebookFiles::iconFile(std::optional<FormatKind> format) const
{
    return iconFile(m_state.places, format);
}

QString NotebookFiles::iconFile(const Places& places, std::optional<FormatKind> format)
{
    return places.icons + QStringLiteral("/Caderno") + (format ? QLatin1Char('-') + format->id() : QString())
        + QStringLiteral(".png");
}

QCoro::Task<void> NotebookFiles::write(
    Notebook notebook, QString destination, ServiceClient client, std::optional<FormatKind> latestFormat)
{
    const State state = m_state;
    destination = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // The next save of the outer package would replace it, and this one
    // with it.
    if (const std::optional<QString> outer = enclosingPackage(destination))
        throw NotebookFileError::fileFailed(insidePackageText(*outer));
    const QFileInfo place(destination);
    const QString name = workingName();
    // Listed before anything is made: a save killed at any moment from here
    // on leaves nothing the next start does not know of.
    const StagingFolders::Listed listed(state.places.stagingList, place.absolutePath() + QStringLiteral("/.") + name);
    // What earlier saves here left behind when they were cut short goes
    // first; the folders this save makes are not among them.
    QFuture<void> clearing
        = removeLeftovers(workingFoldersIn(place.absolutePath(), Working::staging), {}, state.places.stagingList);
    co_await clearing;
    const WorkingFolder working(state.places.temporary, name, ownerOnly);
    const QString zip = working.file(bundleName);
    // Each awaited step is made first and awaited by name: g++ 12 may
    // destroy a temporary built inside a co_await expression twice.
    QCoro::Task<void> exporting = client.exportBundle(notebook.id, zip);
    co_await std::move(exporting);

    // Unpacked beside the destination, on its file system, so that it can
    // be put in place by renaming; hidden from the file manager meanwhile.
    const WorkingFolder staging(place.absolutePath(), QLatin1Char('.') + name, ownerOnly);
    const QString unpacked = staging.file(place.fileName());
    QFuture<std::exception_ptr> unpacking = offMainThread([zip, unpacked] { PackageArchive::unpack(zip, unpacked); });
    rethrow(co_await unpacking);
    putInPlace(unpacked, destination, staging.file(asideName));
    flushFolder(place.absolutePath());

    const QString icon = iconFile(state.places, latestFormat);
    if (drawIcon(icon, latestFormat)) {
        QFuture<std::exception_ptr> setting
            = offMainThread([destination, icon] { FileManager::setIcon(destination, icon); });
        co_await setting;
    }
    remember(state, notebook.id, destination);
}

QFuture<void> NotebookFiles::removeLeftovers() const
{
    QStringList staging;
    QSet<QString> folders;
    for (const QString& package : read(*m_state.settings)) {
        const QString folder = QFileInfo(package).absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            staging += workingFoldersIn(folder, Working::staging);
        }
    }
    // Where saves were made that may not have ended, a new folder among
    // them: only the listed folders themselves, and only when named as ours.
    for (const QString& path : StagingFolders(m_state.places.stagingList).paths()) {
        const QFileInfo listed(path);
        if (listed.isAbsolute() && isWorkingName(listed.fileName(), Working::staging) && !staging.contains(path))
            staging.append(path);
    }
    return removeLeftovers(
        staging, workingFoldersIn(m_state.places.temporary, Working::temporary), m_state.places.stagingList);
}

QFuture<void> NotebookFiles::removeLeftovers(QStringList staging, QStringList temporary, QString stagingList)
{
    if (staging.isEmpty() && temporary.isEmpty())
        return QtFuture::makeReadyFuture();
    return QtConcurrent::run(
        [staging = std::move(staging), temporary = std::move(temporary), stagingList = std::move(stagingList)] {
            for (const QString& path : staging)
                removeLeftover(path, Working::staging);
            for (const QString& path : temporary)
                removeLeftover(path, Working::temporary);
            StagingFolders(stagingList).removeIfGone(staging);
        });
}

QCoro::Task<BundleImport> NotebookFiles::importPackage(QString package, ServiceClient client)
{
    const State state = m_state;
    package = QDir::cleanPath(QFileInfo(package).absoluteFilePath());
    const WorkingFolder working(state.places.temporary, workingName(), ownerOnly);
    const QString zip = working.file(bundleName);
    QFuture<std::exception_ptr> packing = offMainThread([package, zip] { PackageArchive::pack(package, zip); });
    rethrow(co_await packing);
    QCoro::Task<BundleImport> importing = client.importBundle(zip);
    BundleImport imported = co_await std::move(importing);
    remember(state, imported.notebook.id, package);
    co_return imported;
}

} // namespace Zozodadi
