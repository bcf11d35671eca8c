#include "Desktop/FilePanels.h"

#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace Zozodadi {

namespace {

// The name a filter gives a type. The system's descriptions follow the
// desktop's language, English under the C locale, while the rest of the
// dialog is ours in Portuguese: the types the application offers are named
// here, any other by its extension.
QString typeName(const QMimeType& type)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("application/pdf"), QStringLiteral("Documento PDF") },
        { QStringLiteral("text/plain"), QStringLiteral("Documento de texto simples") },
        { QStringLiteral("text/markdown"), QStringLiteral("Documento Markdown") },
        { QStringLiteral("audio/mp4"), QStringLiteral("Áudio MPEG-4") },
    };
    if (const QString named = names.value(type.name()); !named.isEmpty())
        return named;
    const QString suffix = type.preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("Arquivos") : QStringLiteral("Arquivos ") + suffix.toUpper();
}

// The system's patterns of a type that are plain endings ("*.txt",
// "*.tar.gz"): what a user knows a kind of file by. The others name files
// otherwise (text/plain's "*,v" for revision files, "README*") and would only
// puzzle in a panel's list of types.
QStringList endings(const QMimeType& type)
{
    static const QRegularExpression plainEnding(QStringLiteral("^\\*(\\.[^*?\\[\\]/\\\\.]+)+$"));
    QStringList kept;
    for (const QString& glob : type.globPatterns()) {
        if (plainEnding.match(glob).hasMatch())
            kept.append(glob);
    }
    return kept;
}

} // namespace

QString FilePanels::contentType(const QString& extension)
{
    // A name made only of the extension: matched by extension alone, never
    // by a file's contents.
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension).name();
}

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
        const QStringList globs = endings(type);
        if (globs.isEmpty())
            continue;
        filters.append(typeName(type) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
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
