#include "Models/NotebookFiles.h"

#include "Models/NotebookFileError.h"
#include "Models/PackageArchive.h"
#include "Support/FileManager.h"
#include "Support/FilePanels.h"
#include "Support/Icons/IconArt.h"
#include "Support/SystemReason.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace Zozodadi {

namespace {

constexpr int iconPixels = 512;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A folder made for one save or open, removed with everything in it when
// the operation ends, however it ends.
class WorkingFolder {
public:
    WorkingFolder(const QString& parent, const QString& name, QFile::Permissions permissions)
        : m_path(parent + QLatin1Char('/') + name)
    {
        if (!QDir().mkdir(m_path, permissions))
            throw NotebookFileError::fileFailed(
                QStringLiteral("Não foi possível criar a pasta %1.").arg(native(m_path)));
    }
    // Whatever is left in it, whatever its modes: an old package set aside
    // may hold folders its owner made read-only.
    ~WorkingFolder() { PackageArchive::removeAll(m_path); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};

// "zozodadi-" and a new UUID in its 36-character form.
QString workingName()
{
    return QStringLiteral("zozodadi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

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

// Draws the icon picture into the icons folder; false when it cannot be
// written, and then no icon is set.
bool drawIcon(const QString& file, std::optional<FormatKind> format)
{
    try {
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        const QByteArray png = IconArt::png(IconArt::documentIcon(iconPixels, format), iconPixels);
        QSaveFile saved(file);
        return saved.open(QIODevice::WriteOnly) && saved.write(png) == png.size() && saved.commit();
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
            + QStringLiteral("/studio.daziziv.zozodadi/Icones") };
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
    // A title may hold what a file name cannot.
    QString name = notebook.title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const std::optional<QString> chosen = panels.save({
        .title = QStringLiteral("Salvar caderno"),
        .contentTypes = { contentType },
        .suggestedName = name + QLatin1Char('.') + extension,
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
    const QString name = workingName();
    const WorkingFolder working(state.places.temporary, name, ownerOnly);
    const QString zip = working.file(QStringLiteral("caderno.zip"));
    // Each awaited step is made first and awaited by name: g++ 12 may
    // destroy a temporary built inside a co_await expression twice.
    QCoro::Task<void> exporting = client.exportBundle(notebook.id, zip);
    co_await std::move(exporting);

    // Unpacked beside the destination, on its file system, so that it can
    // be put in place by renaming; hidden from the file manager meanwhile.
    const QFileInfo place(destination);
    const WorkingFolder staging(place.absolutePath(), QLatin1Char('.') + name, ownerOnly);
    const QString unpacked = staging.file(place.fileName());
    QFuture<std::exception_ptr> unpacking = offMainThread([zip, unpacked] { PackageArchive::unpack(zip, unpacked); });
    rethrow(co_await unpacking);
    putInPlace(unpacked, destination, staging.file(QStringLiteral("anterior")));

    const QString icon = iconFile(state.places, latestFormat);
    if (drawIcon(icon, latestFormat)) {
        QFuture<std::exception_ptr> setting
            = offMainThread([destination, icon] { FileManager::setIcon(destination, icon); });
        co_await setting;
    }
    remember(state, notebook.id, destination);
}

QCoro::Task<BundleImport> NotebookFiles::importPackage(QString package, ServiceClient client)
{
    const State state = m_state;
    package = QDir::cleanPath(QFileInfo(package).absoluteFilePath());
    const WorkingFolder working(state.places.temporary, workingName(), ownerOnly);
    const QString zip = working.file(QStringLiteral("caderno.zip"));
    QFuture<std::exception_ptr> packing = offMainThread([package, zip] { PackageArchive::pack(package, zip); });
    rethrow(co_await packing);
    QCoro::Task<BundleImport> importing = client.importBundle(zip);
    BundleImport imported = co_await std::move(importing);
    remember(state, imported.notebook.id, package);
    co_return imported;
}

} // namespace Zozodadi
