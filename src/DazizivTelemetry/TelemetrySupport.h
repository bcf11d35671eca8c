#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace DazizivTelemetry {

// Whether the whole of `text` matches `pattern`. The pattern is written
// without anchors: a trailing line break never slips through the way it would
// past a "$". Safe to call from any thread.
bool matchesWhole(const QString& pattern, const QString& text);

// Reads the canonical 36-character text of a UUID (either letter case);
// anything else, braces included, gives nothing.
std::optional<QUuid> parseUuidText(const QString& text);

// The canonical text of a UUID in upper case, as it is stored in the settings.
QString uuidText(const QUuid& uuid);

// A crash-report address's path split into what comes before its last
// segment and that segment, the project number; trailing slashes do not
// count.
std::pair<QString, QString> splitProjectPath(QString path);

} // namespace DazizivTelemetry
