/*
 * Shows a file in the desktop's file manager, and sets a file's custom icon through GIO metadata.
 * reveal() hands the path on only when the session bus has the FileManager1 service, running or
 * activatable, and otherwise opens the file's folder with the default handler.
 */
#include "Support/FileManager.h"

#include "DazizivUpdater/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gio/gio.h>

namespace Zozodadi::FileManager {

namespace {

// Whether the session has a file manager that takes "show these items",
// running or started on demand.
bool canShowItems()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.FileManager1");
    // Both calls block on the bus; a failed reply's value() reads as false or an empty list, which
    // counts as no service.
    return bus.interface()->isServiceRegistered(name).value()
        || bus.interface()->activatableServiceNames().value().contains(name);
}

} // namespace

void reveal(const QString& path)
{
    if (canShowItems())
        revealInFileManager(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void setIcon(const QString& path, const QString& iconFile)
{
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    const QByteArray icon = QUrl::fromLocalFile(iconFile).toEncoded();
    // The icon is stored as an encoded file URL; with no GError passed, a failure to set it goes
    // unreported.
    g_file_set_attribute_string(
        file, "metadata::custom-icon", icon.constData(), G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
}

} // namespace Zozodadi::FileManager
