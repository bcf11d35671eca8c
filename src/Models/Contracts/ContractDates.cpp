#include "Models/Contracts/ContractDates.h"

#include "Models/Contracts/ContractErrors.h"

namespace ContractCoding {

namespace {

// The years a date may have in UTC: the writer's four digits, from 0001.
constexpr int firstWritableYear = 1;
constexpr int lastWritableYear = 9999;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads `count` ASCII digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The internet date-time form (RFC 3339) with "T", ":" separators and a
// required zone ("Z" or an offset written ±HH:MM); with `fraction`, exactly
// three digits of milliseconds follow the seconds after a ".". The result
// lies in the years 1 to 9999 in UTC, the range the writer can write back.
std::optional<QDateTime> parseInternetDate(QStringView text, bool fraction)
{
    const qsizetype timeEnd = fraction ? 23 : 19;
    if (text.size() < timeEnd + 1)
        return std::nullopt;
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    int second = digits(text, 17, 2);
    int millisecond = 0;
    if (fraction) {
        if (text.at(19) != u'.')
            return std::nullopt;
        millisecond = digits(text, 20, 3);
    }
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;

    int offsetSeconds = 0;
    const QStringView zone = text.mid(timeEnd);
    if (zone == u"Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone.at(0) == u'+' || zone.at(0) == u'-') && zone.at(3) == u':') {
        const int offsetHours = digits(zone, 1, 2);
        const int offsetMinutes = digits(zone, 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (zone.at(0) == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }

    // A leap second (":60", which a local offset can put in any minute) is
    // read as the second before it: the clock has no room for it, and the
    // order of events stays as sent. This choice is ours, not the RFC's.
    if (second == 60)
        second = 59;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime utc = QDateTime(date, QTime(hour, minute, second, millisecond), Qt::UTC).addSecs(-offsetSeconds);
    if (utc.date().year() < firstWritableYear || utc.date().year() > lastWritableYear)
        return std::nullopt;
    return utc;
}

// A date-time in whole seconds.
std::optional<QDateTime> whole(QStringView text)
{
    return parseInternetDate(text, false);
}

// A date-time with exactly three digits of fraction.
std::optional<QDateTime> fractional(QStringView text)
{
    return parseInternetDate(text, true);
}

} // namespace

std::optional<QDateTime> parseDate(const QString& text)
{
    QString normalised = text;
    // RFC 3339 allows the "T" and the "Z" in lower case.
    if (normalised.size() > 10 && normalised.at(10) == u't')
        normalised[10] = u'T';
    if (normalised.endsWith(u'z'))
        normalised.back() = u'Z';
    normalised.replace(QLatin1StringView("+00:00"), QLatin1StringView("Z"));

    const qsizetype dot = normalised.indexOf(u'.');
    if (dot >= 0) {
        qsizetype zone = -1;
        for (qsizetype i = dot; i < normalised.size(); ++i) {
            const QChar c = normalised.at(i);
            if (c == u'Z' || c == u'+' || c == u'-') {
                zone = i;
                break;
            }
        }
        if (zone >= 0) {
            // Milliseconds: the first three characters of the fraction, padded
            // with "0"; later digits are cut, never rounded.
            QString fraction = normalised.mid(dot + 1, qMin<qsizetype>(zone - dot - 1, 3));
            while (fraction.size() < 3)
                fraction.append(u'0');
            normalised.replace(dot + 1, zone - dot - 1, fraction);
            return fractional(normalised);
        }
    }
    return whole(normalised);
}

QString formatDate(const QDateTime& date)
{
    // Floor, not truncation, so that a time before 1970 keeps its second.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(), time.hour(),
        time.minute(), time.second());
}

namespace detail {

QString writeDate(const QDateTime& date, QLatin1StringView key)
{
    if (!date.isValid() || date.toUTC().date().year() < firstWritableYear
        || date.toUTC().date().year() > lastWritableYear)
        throw EncodingError(QStringLiteral("Data inválida em \"%1\"").arg(key));
    return formatDate(date);
}

} // namespace detail

} // namespace ContractCoding
