/*
 * Finds the bundle folder from the executable's folder and reads the bundle's keys from Info.json
 * there. When the layout is not "<x>.app/bin", the executable's own folder stands in, and info
 * still looks there.
 */
#include "DazizivUpdater/ApplicationBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace DazizivUpdater {

ApplicationBundle::ApplicationBundle(const QString& executableDirectory)
{
    // cleanPath drops a trailing slash, so "/opt/Foo.app/bin/" still yields the name "bin". The
    // parent "/opt/Foo.app" then becomes the location and marks a bundle.
    const QFileInfo executableFolder(QDir::cleanPath(QDir(executableDirectory).absolutePath()));
    if (executableFolder.fileName() == u"bin") {
        const QFileInfo parent(executableFolder.absolutePath());
        if (parent.suffix() == u"app") {
            m_location = parent.absoluteFilePath();
            m_isApplicationBundle = true;
            return;
        }
    }
    m_location = executableFolder.absoluteFilePath();
}

ApplicationBundle ApplicationBundle::main()
{
    return ApplicationBundle(QCoreApplication::applicationDirPath());
}

QVariantMap ApplicationBundle::info() const
{
    QFile file(m_location + QStringLiteral("/Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // A JSON array or parse failure gives an empty map, the same as a missing file.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap {};
}

} // namespace DazizivUpdater
