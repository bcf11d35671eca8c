#include "DazizivUpdater/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace DazizivUpdater {

void revealInFileManager(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    // No answer is awaited: a missing file manager only leaves the file unshown.
    call.setAutoStartService(true);
    QDBusConnection::sessionBus().send(call);
}

} // namespace DazizivUpdater
