/*
 * Text helpers for the module: whole-text matching with compiled expressions cached per thread,
 * strict UUID parsing and formatting, and a path split.
 */
#include "DazizivTelemetry/TelemetrySupport.h"

#include <QHash>
#include <QRegularExpression>

namespace DazizivTelemetry {

bool matchesWhole(const QString& pattern, const QString& text)
{
    // Compiled expressions are cached per thread: the crash client's hook
    // validates names on its own worker threads.
    thread_local QHash<QString, QRegularExpression> cache;
    auto found = cache.find(pattern);
    if (found == cache.end())
        found = cache.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return found->match(text).hasMatch();
}

std::optional<QUuid> parseUuidText(const QString& text)
{
    if (!matchesWhole(
            QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"), text))
        return std::nullopt;
    // The text is already in canonical form here, so fromString() reads it.
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::pair<QString, QString> splitProjectPath(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // "/api/42/" loses its slash to become "/api/42", which splits into "/api" and "42".
    return { path.section(QLatin1Char('/'), 0, -2), path.section(QLatin1Char('/'), -1) };
}

} // namespace DazizivTelemetry
