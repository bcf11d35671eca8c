#pragma once

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace Zozodadi {

namespace ContractCoding {

// The internet date-time form of ISO 8601 (RFC 3339), with a required zone
// ("T" and "Z" in either case); a fraction of a second is cut (never rounded)
// to milliseconds, and a leap second ":60" reads as ":59". None when the text
// is not such a date, or when it lies outside the years 1 to 9999 in UTC,
// which formatDate() could not write back.
std::optional<QDateTime> parseDate(const QString& text);
// Whole seconds, UTC, zone written "Z" (2024-05-01T12:34:56Z).
QString formatDate(const QDateTime& date);

namespace detail {

// Whole-second UTC text of a date; throws for a date parseDate() could not
// read back (invalid, or a year outside 1 to 9999).
QString writeDate(const QDateTime& date, QLatin1StringView key);

} // namespace detail

} // namespace ContractCoding

} // namespace Zozodadi
