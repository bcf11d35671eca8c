/*
 * Picks the first existing folder among the desktop's documents location and the home folder's
 * "Documentos", skipping an empty location, and falls back to the home folder.
 */
#include "DazizivTelemetry/DocumentsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DazizivTelemetry {

QString documentsFolder()
{
    const QString home = QDir::homePath();
    const QStringList candidates { QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir(home).filePath(QStringLiteral("Documentos")) };
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return home;
}

} // namespace DazizivTelemetry
