#include "Models/Contracts/ContractDates.h"

#include "Models/Contracts/ContractErrors.h"

namespace Zozodadi {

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

// The internet date-time form (RFC 3339): `head` the date and the time to
// the second with "T" (or "t") and ":" separators, `fraction` the digits of
// the second's fraction (none for a whole second; the first three are
// milliseconds, padded with "0"), and `zone` "Z" (or "z") or an offset
// written ±HH:MM. The result lies in the years 1 to 9999 in UTC, the range
// the writer can write back.
std::optional<QDateTime> parseInternetDate(QStringView head, QStringView fraction, QStringView zone)
{
    if (head.size() != 19 || zone.isEmpty())
        return std::nullopt;
    if (head.at(4) != u'-' || head.at(7) != u'-' || (head.at(10) != u'T' && head.at(10) != u't')
        || head.at(13) != u':' || head.at(16) != u':')
        return std::nullopt;
    const int year = digits(head, 0, 4);
    const int month = digits(head, 5, 2);
    const int day = digits(head, 8, 2);
    const int hour = digits(head, 11, 2);
    const int minute = digits(head, 14, 2);
    int second = digits(head, 17, 2);
    const int shown = int(qMin<qsizetype>(fraction.size(), 3));
    int millisecond = digits(fraction, 0, shown);
    for (int i = shown; i < 3 && millisecond >= 0; ++i)
        millisecond *= 10;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;

    int offsetSeconds = 0;
    if (zone == u"Z" || zone == u"z") {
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
    QDateTime utc(date, QTime(hour, minute, second, millisecond), Qt::UTC);
    // Most dates come in UTC: their year is the one written.
    int utcYear = year;
    if (offsetSeconds != 0) {
        utc = utc.addSecs(-offsetSeconds);
        utcYear = utc.date().year();
    }
    if (utcYear < firstWritableYear || utcYear > lastWritableYear)
        return std::nullopt;
    return utc;
}

} // namespace

std::optional<QDateTime> parseDate(const QString& text)
{
    // Read where it stands, without a normalised copy: a service list holds
    // a thousand dates.
    const QStringView view(text);
    const qsizetype dot = view.indexOf(u'.');
    if (dot >= 0) {
        qsizetype zone = -1;
        for (qsizetype i = dot; i < view.size(); ++i) {
            const QChar c = view.at(i);
            if (c == u'Z' || c == u'+' || c == u'-' || (c == u'z' && i == view.size() - 1)) {
                zone = i;
                break;
            }
        }
        // Milliseconds: the first three characters of the fraction; later
        // digits are cut, never rounded.
        if (zone >= 0)
            return parseInternetDate(view.first(dot), view.sliced(dot + 1, zone - dot - 1), view.sliced(zone));
    }
    if (view.size() < 20)
        return std::nullopt;
    return parseInternetDate(view.first(19), {}, view.sliced(19));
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

} // namespace Zozodadi
