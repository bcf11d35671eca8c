#include "Models/DeckFiles.h"

#include "Desktop/SafeFileName.h"
#include "Text/SystemReason.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace Zozodadi::DeckFiles {

namespace {

// Written with escapes so the name stays precomposed (NFC) whatever the
// editor does to this file.
const QString folderName = QStringLiteral("Apresenta\u00e7\u00f5es");

// The desktop's description of the entry at `path`, or null when it would
// not launch it: no application entry, its program missing, or hidden (an
// entry the user deleted).
GDesktopAppInfo* launchable(const QString& path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (info && g_desktop_app_info_get_is_hidden(info)) {
        g_object_unref(info);
        return nullptr;
    }
    return info;
}

// Starts the entry at `entry` with the one file `file`; the text of the
// failure, or none. The desktop words its failures in English ("Failed to
// change to directory …"): that goes to the log. Blocks while the desktop
// starts the program.
std::optional<QString> launch(const QString& entry, const QString& file)
{
    GDesktopAppInfo* info = launchable(entry);
    if (!info)
        return QStringLiteral("O Radedavu não está mais instalado.");
    GFile* target = g_file_new_for_path(QFile::encodeName(file).constData());
    GList* files = g_list_append(nullptr, target);
    GError* error = nullptr;
    const bool started = g_app_info_launch(G_APP_INFO(info), files, nullptr, &error);
    std::optional<QString> failure;
    if (!started) {
        SystemReason::note(QStringLiteral("Radedavu"), error ? QString::fromUtf8(error->message) : QString());
        failure = QStringLiteral("Não foi possível abrir o Radedavu.");
    }
    if (error)
        g_error_free(error);
    g_list_free(files);
    g_object_unref(target);
    g_object_unref(info);
    return failure;
}

} // namespace

std::optional<QUrl> applicationURL()
{
    const QString path
        = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + desktopEntry);
    if (path.isEmpty())
        return std::nullopt;
    GDesktopAppInfo* info = launchable(path);
    if (!info)
        return std::nullopt;
    g_object_unref(info);
    return QUrl::fromLocalFile(path);
}

QString copyPath(const QString& root, const QString& productionID)
{
    return safeFilePath(root + u'/' + folderName, productionID, QStringLiteral(".md"));
}

QCoro::Task<void> open(ProductionDetail detail, QString root)
{
    const std::optional<QUrl> application = applicationURL();
    if (!application || !detail.deck)
        co_return;
    const QString path = copyPath(root, detail.id);
    if (path.isEmpty())
        throw HandOffError(QStringLiteral("O identificador desta produção não serve como nome de arquivo."));
    if (!QFileInfo::exists(path))
        LocalArchive::writeAtomically(path, detail.deck->markdown.toUtf8(), WholeFile::Access::user);

    // The start runs off the main thread: the desktop may take a moment.
    const std::optional<QString> failure = co_await QtConcurrent::run(launch, application->toLocalFile(), path);
    if (failure)
        throw HandOffError(*failure);
}

} // namespace Zozodadi::DeckFiles
