#include "Desktop/FileManager.h"

#include "Text/SystemReason.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gio/gio.h>

namespace Zozodadi::FileManager {

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");

// Whether the session has a file manager that takes "show these items",
// running or started on demand.
bool canShowItems(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(fileManager).value()
        || bus.interface()->activatableServiceNames().value().contains(fileManager);
}

// Opens the folder holding `path` with the application the desktop names
// for folders; false when there is none or it cannot be started.
bool openFolder(const QString& path)
{
    const QByteArray folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toEncoded();
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(folder.constData(), nullptr, &error);
    if (!opened)
        SystemReason::note(QStringLiteral("pasta %1").arg(QFileInfo(path).absolutePath()),
            error ? QString::fromUtf8(error->message) : QString());
    g_clear_error(&error);
    return opened;
}

void openFolderOr(const QString& path, const std::function<void()>& failed)
{
    if (!openFolder(path) && failed)
        failed();
}

} // namespace

void reveal(const QString& path, std::function<void()> failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!canShowItems(bus)) {
        openFolderOr(path, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManager, QStringLiteral("/org/freedesktop/FileManager1"), fileManager, QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    call.setAutoStartService(true);
    // A file manager that is listed but cannot start, or refuses, answers
    // with an error: the folder is opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [path, failed = std::move(failed)](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            if (!answered->isError())
                return;
            SystemReason::note(QStringLiteral("gerenciador de arquivos"), answered->error().message());
            openFolderOr(path, failed);
        });
}

void setIcon(const QString& path, const QString& iconFile)
{
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    const QByteArray icon = QUrl::fromLocalFile(iconFile).toEncoded();
    g_file_set_attribute_string(
        file, "metadata::custom-icon", icon.constData(), G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
}

} // namespace Zozodadi::FileManager
