#include "Models/Contracts/ContractCoding.h"

#include <QJsonParseError>

namespace ContractCoding {

DecodingError::DecodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

EncodingError::EncodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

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
// three digits of milliseconds follow the seconds after a ".".
std::optional<QDateTime> parseInternetDate(QStringView text, bool fraction)
{
    const qsizetype timeEnd = fraction ? 23 : 19;
    if (text.size() < timeEnd + 1)
        return std::nullopt;
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':'
        || text.at(16) != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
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

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime local(date, QTime(hour, minute, second, millisecond), Qt::UTC);
    return local.addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> parseDate(const QString& text)
{
    QString normalised = text;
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
            return parseInternetDate(normalised, true);
        }
    }
    return parseInternetDate(normalised, false);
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

QString snakeCaseKey(QStringView fieldName)
{
    QString key;
    key.reserve(fieldName.size() + 4);
    for (const QChar c : fieldName) {
        if (c.isUpper()) {
            key.append(u'_');
            key.append(c.toLower());
        } else {
            key.append(c);
        }
    }
    return key;
}

QString camelCaseKey(QStringView wireKey)
{
    if (!wireKey.contains(u'_'))
        return wireKey.toString();
    qsizetype first = 0;
    while (first < wireKey.size() && wireKey.at(first) == u'_')
        ++first;
    qsizetype last = wireKey.size() - 1;
    while (last >= first && wireKey.at(last) == u'_')
        --last;
    if (first > last)
        return wireKey.toString();

    QString name = wireKey.first(first).toString();
    bool firstPiece = true;
    for (const QStringView piece : wireKey.sliced(first, last - first + 1).split(u'_')) {
        if (firstPiece) {
            name.append(piece.toString().toLower());
            firstPiece = false;
        } else if (!piece.isEmpty()) {
            name.append(piece.first(1).toString().toUpper());
            name.append(piece.sliced(1).toString().toLower());
        }
    }
    name.append(wireKey.sliced(last + 1));
    return name;
}

namespace detail {

void failType(QLatin1StringView key, QLatin1StringView expected)
{
    throw DecodingError(QStringLiteral("Tipo errado em \"%1\": esperado %2").arg(key, expected));
}

void failMissing(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("Campo obrigatório ausente: \"%1\"").arg(key));
}

void failNull(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("Valor nulo em \"%1\"").arg(key));
}

void failEnum(QLatin1StringView key, const QString& text)
{
    throw DecodingError(QStringLiteral("Valor desconhecido em \"%1\": %2").arg(key, text));
}

void failDate(const QString& text)
{
    throw DecodingError(QStringLiteral("Data fora do ISO 8601: ") + text);
}

void failNonFinite(QLatin1StringView key)
{
    throw EncodingError(QStringLiteral("Número não finito em \"%1\"").arg(key));
}

QString writeDate(const QDateTime& date, QLatin1StringView key)
{
    if (!date.isValid() || date.toUTC().date().year() < 1 || date.toUTC().date().year() > 9999)
        throw EncodingError(QStringLiteral("Data inválida em \"%1\"").arg(key));
    return formatDate(date);
}

qsizetype NameTable::indexOfName(QStringView name) const
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (QLatin1StringView(names.at(i)) == name)
            return i;
    }
    return -1;
}

qsizetype NameTable::indexOfWire(QStringView text) const
{
    for (qsizetype i = 0; i < wire.size(); ++i) {
        if (wire.at(i) == text)
            return i;
    }
    return -1;
}

NameTable makeNameTable(const QList<QByteArray>& names)
{
    NameTable table;
    table.names = names;
    for (const QByteArray& name : names) {
        QString key = snakeCaseKey(QString::fromLatin1(name));
        table.wireLatin1.append(key.toLatin1());
        table.wire.append(std::move(key));
    }
    return table;
}

QJsonDocument parseDocument(const QByteArray& json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("JSON inválido na posição %1: %2").arg(error.offset).arg(error.errorString()));
    return document;
}

} // namespace detail

} // namespace ContractCoding
