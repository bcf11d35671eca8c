/*
 * Uses Qt's MIME database, matching by extension only, to map a file extension to a content type
 * name and a list of content type names to file dialog name filters.
 */
#include "Support/FilePanels.h"

#include <QMimeDatabase>

namespace Zozodadi {

QString FilePanels::contentType(const QString& extension)
{
    // A name made only of the extension: matched by extension alone, never
    // by a file's contents.
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension).name();
}

// Gives one filter per distinct, known type that has glob patterns, in input order; a duplicate
// name is skipped, and the default type becomes the catch-all "*" filter.
QStringList FilePanels::nameFilters(const QStringList& contentTypes)
{
    const QMimeDatabase database;
    QStringList seen;
    QStringList filters;
    QStringList patterns;
    for (const QString& name : contentTypes) {
        if (seen.contains(name))
            continue;
        seen.append(name);
        const QMimeType type = database.mimeTypeForName(name);
        if (!type.isValid())
            continue;
        if (type.isDefault()) {
            filters.append(QStringLiteral("Todos os arquivos (*)"));
            patterns.append(QStringLiteral("*"));
            continue;
        }
        const QStringList globs = type.globPatterns();
        if (globs.isEmpty())
            continue;
        filters.append(type.comment() + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
        for (const QString& glob : globs) {
            if (!patterns.contains(glob))
                patterns.append(glob);
        }
    }
    if (filters.size() > 1)
        filters.prepend(
            QStringLiteral("Todos os tipos aceitos (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return filters;
}

} // namespace Zozodadi
