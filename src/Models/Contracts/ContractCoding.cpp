#include "Models/Contracts/ContractCoding.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

void failType(QLatin1StringView key, const char* expected)
{
    throw DecodingError(QStringLiteral("Tipo errado em \"%1\": esperado %2").arg(key, QString::fromUtf8(expected)));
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
    if (!date.isValid() || date.toUTC().date().year() < firstWritableYear
        || date.toUTC().date().year() > lastWritableYear)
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
        // Matching an incoming key by its exact wire form is the same as
        // converting it back only when the conversion returns the name.
        Q_ASSERT(camelCaseKey(key) == QLatin1StringView(name));
        table.wireLatin1.append(key.toLatin1());
        table.wire.append(std::move(key));
    }
    return table;
}

qsizetype NameTable::indexOfWireKey(std::string_view key) const
{
    for (qsizetype i = 0; i < wireLatin1.size(); ++i) {
        const QByteArray& candidate = wireLatin1.at(i);
        if (std::string_view(candidate.constData(), std::size_t(candidate.size())) == key)
            return i;
    }
    return -1;
}

namespace {

// Deeper nesting in a skipped value is refused rather than risking the stack.
constexpr int maximumDepth = 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = p[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
    }
    return length;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 code unit written by the four hex digits at p, or -1.
int hexUnit(const char* p)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return unit;
}

// The code unit of the escape "\\uXXXX" at p, or -1 when there is none.
int unicodeEscape(const unsigned char* p, const unsigned char* end)
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    return hexUnit(reinterpret_cast<const char*>(p + 2));
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Well-formed UTF-8 as text. QString::fromUtf8() drops a byte order mark at
// the start of what it is given; inside a JSON string it is a character.
QString utf8Text(const char* p, qsizetype length)
{
    qsizetype marks = 0;
    while (length - 3 * marks >= 3 && std::memcmp(p + 3 * marks, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(p, length);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(p + 3 * marks, length - 3 * marks);
}

// Decodes a string body that scanString() has already checked, up to its
// closing quote.
QString decodeEscaped(const char* p)
{
    QString text;
    while (*p != '"') {
        if (*p != '\\') {
            const char* run = p;
            while (*p != '"' && *p != '\\')
                ++p;
            text.append(utf8Text(run, p - run));
            continue;
        }
        const char escape = p[1];
        p += 2;
        switch (escape) {
        case '"':
            text.append(u'"');
            break;
        case '\\':
            text.append(u'\\');
            break;
        case '/':
            text.append(u'/');
            break;
        case 'b':
            text.append(u'\b');
            break;
        case 'f':
            text.append(u'\f');
            break;
        case 'n':
            text.append(u'\n');
            break;
        case 'r':
            text.append(u'\r');
            break;
        case 't':
            text.append(u'\t');
            break;
        default: { // 'u', four hex digits, checked by scanString()
            const int unit = hexUnit(p);
            p += 4;
            // A surrogate escape that is not half of a pair, as Qt's own
            // writer writes one for an unpaired surrogate of a QString,
            // reads as U+FFFD: whatever the writer wrote stays readable.
            if (isHighSurrogate(unit) && p[0] == '\\' && p[1] == 'u' && isLowSurrogate(hexUnit(p + 2))) {
                text.append(QChar(char16_t(unit)));
                text.append(QChar(char16_t(hexUnit(p + 2))));
                p += 6;
            } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                text.append(QChar::ReplacementCharacter);
            } else {
                text.append(QChar(char16_t(unit)));
            }
            break;
        }
        }
    }
    return text;
}

} // namespace

JsonReader::JsonReader(QByteArrayView json)
    : m_begin(json.data())
    , m_pos(json.data())
    , m_end(json.data() + json.size())
{
    // A document may open with a UTF-8 byte order mark, which means nothing.
    if (json.startsWith("\xEF\xBB\xBF"))
        m_pos += 3;
}

void JsonReader::failSyntax() const
{
    throw DecodingError(QStringLiteral("JSON inválido na posição %1").arg(m_pos - m_begin));
}

void JsonReader::skipSpace()
{
    while (m_pos != m_end && isSpace(*m_pos))
        ++m_pos;
}

JsonReader::Token JsonReader::peek()
{
    skipSpace();
    if (m_pos == m_end)
        failSyntax();
    switch (*m_pos) {
    case '{':
        return Token::Object;
    case '[':
        return Token::Array;
    case '"':
        return Token::String;
    case 't':
    case 'f':
        return Token::Bool;
    case 'n':
        return Token::Null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return Token::Number;
    default:
        failSyntax();
    }
}

void JsonReader::expectEnd()
{
    skipSpace();
    if (m_pos != m_end)
        failSyntax();
}

namespace {

bool consumeLiteral(const char*& pos, const char* end, std::string_view literal)
{
    if (std::size_t(end - pos) < literal.size() || std::string_view(pos, literal.size()) != literal)
        return false;
    pos += literal.size();
    return true;
}

} // namespace

void JsonReader::readNull()
{
    if (!consumeLiteral(m_pos, m_end, "null"))
        failSyntax();
}

bool JsonReader::readBool(QLatin1StringView key)
{
    if (peek() != Token::Bool)
        failType(key, "booleano");
    if (consumeLiteral(m_pos, m_end, "true"))
        return true;
    if (consumeLiteral(m_pos, m_end, "false"))
        return false;
    failSyntax();
}

JsonReader::Number JsonReader::readNumber(QLatin1StringView key)
{
    if (peek() != Token::Number)
        failType(key, "número");
    Number number;
    number.begin = m_pos;
    const char* p = m_pos;
    const auto digitsFrom = [&](const char* q) {
        while (q != m_end && *q >= '0' && *q <= '9')
            ++q;
        return q;
    };
    number.negative = *p == '-';
    if (number.negative)
        ++p;
    if (p == m_end || *p < '0' || *p > '9')
        failSyntax();
    // No leading zeros: "0" stands alone before the fraction or exponent.
    const char* integerEnd = *p == '0' ? p + 1 : digitsFrom(p);
    number.integerDigits = std::string_view(p, std::size_t(integerEnd - p));
    p = integerEnd;
    if (p != m_end && *p == '.') {
        const char* fraction = p + 1;
        p = digitsFrom(fraction);
        if (p == fraction)
            failSyntax();
        number.fractionDigits = std::string_view(fraction, std::size_t(p - fraction));
    }
    if (p != m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p != m_end && *p == '-';
        if (p != m_end && (*p == '+' || *p == '-'))
            ++p;
        const char* exponent = p;
        p = digitsFrom(exponent);
        if (p == exponent)
            failSyntax();
        for (const char* q = exponent; q != p; ++q)
            number.exponent = std::min<qint64>(number.exponent * 10 + (*q - '0'), 1'000'000'000);
        if (negativeExponent)
            number.exponent = -number.exponent;
    }
    number.end = p;
    m_pos = p;
    return number;
}

namespace {

// The value of a number's text when it is a whole number within 64 bits,
// computed from its digits so that no rounding through a double creeps in:
// "4e2" and "4.0" are 400 and 4, "1.00000000000000001" is no whole number.
std::optional<qint64> wholeNumber(
    std::string_view integerDigits, std::string_view fractionDigits, qint64 exponent, bool negative)
{
    const auto digitAt = [&](std::size_t i) {
        return i < integerDigits.size() ? integerDigits[i] : fractionDigits[i - integerDigits.size()];
    };
    std::size_t count = integerDigits.size() + fractionDigits.size();
    qint64 scale = exponent - qint64(fractionDigits.size());
    while (scale < 0 && count > 0 && digitAt(count - 1) == '0') {
        --count;
        ++scale;
    }
    std::size_t first = 0;
    while (first < count && digitAt(first) == '0')
        ++first;
    if (first == count)
        return 0;
    if (scale < 0)
        return std::nullopt;

    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i < count; ++i) {
        const auto digit = std::uint64_t(digitAt(i) - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    for (; scale > 0; --scale) {
        if (magnitude > limit / 10)
            return std::nullopt;
        magnitude *= 10;
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The power of ten of a number's first significant digit; the number is not
// zero.
qint64 decimalOrder(std::string_view integerDigits, std::string_view fractionDigits, qint64 exponent)
{
    const std::size_t integer = integerDigits.find_first_not_of('0');
    if (integer != std::string_view::npos)
        return qint64(integerDigits.size() - integer) - 1 + exponent;
    return -qint64(fractionDigits.find_first_not_of('0')) - 1 + exponent;
}

} // namespace

qint64 JsonReader::readInteger(QLatin1StringView key)
{
    const Number number = readNumber(key);
    // A whole number counts however it is written (4, 4.0, 4e0); a fraction
    // or a value beyond 64 bits does not.
    const std::optional<qint64> value
        = wholeNumber(number.integerDigits, number.fractionDigits, number.exponent, number.negative);
    if (!value)
        failType(key, "inteiro");
    return *value;
}

double JsonReader::readDouble(QLatin1StringView key)
{
    const Number number = readNumber(key);
    double value = 0;
    const auto [end, error] = std::from_chars(number.begin, number.end, value);
    if (error == std::errc::result_out_of_range
        && decimalOrder(number.integerDigits, number.fractionDigits, number.exponent) < 0) {
        // Smaller than the smallest double: it rounds to zero.
        return number.negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != number.end || !qIsFinite(value))
        failType(key, "número finito");
    return value;
}

const char* JsonReader::scanString(const char* p, bool& escaped, bool& ascii) const
{
    escaped = false;
    ascii = true;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    while (true) {
        if (u == end)
            failSyntax();
        const unsigned char c = *u;
        if (c == '"')
            return reinterpret_cast<const char*>(u);
        if (c < 0x20)
            failSyntax();
        if (c == '\\') {
            escaped = true;
            if (end - u < 2)
                failSyntax();
            switch (u[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                u += 2;
                break;
            case 'u':
                // Any code unit: an unpaired surrogate reads as U+FFFD
                // (decodeEscaped()). In UTF-8, below, a surrogate is refused:
                // no writer produces one.
                if (unicodeEscape(u, end) < 0)
                    failSyntax();
                u += 6;
                break;
            default:
                failSyntax();
            }
        } else if (c >= 0x80) {
            ascii = false;
            const int length = utf8SequenceLength(u, end);
            if (length == 0)
                failSyntax();
            u += length;
        } else {
            ++u;
        }
    }
}

QString JsonReader::readString(QLatin1StringView key)
{
    if (peek() != Token::String)
        failType(key, "texto");
    const char* body = m_pos + 1;
    bool escaped = false;
    bool ascii = true;
    const char* close = scanString(body, escaped, ascii);
    m_pos = close + 1;
    if (escaped)
        return decodeEscaped(body);
    return ascii ? QString::fromLatin1(body, close - body) : utf8Text(body, close - body);
}

void JsonReader::beginObject(QLatin1StringView key)
{
    if (peek() != Token::Object)
        failType(key, "objeto");
    ++m_pos;
    m_firstInContainer = true;
}

bool JsonReader::nextMember(Key& key)
{
    skipSpace();
    if (m_pos == m_end)
        failSyntax();
    if (*m_pos == '}') {
        ++m_pos;
        m_firstInContainer = false;
        return false;
    }
    if (!m_firstInContainer) {
        if (*m_pos != ',')
            failSyntax();
        ++m_pos;
        skipSpace();
    }
    m_firstInContainer = false;
    if (m_pos == m_end || *m_pos != '"')
        failSyntax();
    bool ascii = true;
    const char* body = m_pos + 1;
    const char* close = scanString(body, key.escaped, ascii);
    key.raw = std::string_view(body, std::size_t(close - body));
    m_pos = close + 1;
    skipSpace();
    if (m_pos == m_end || *m_pos != ':')
        failSyntax();
    ++m_pos;
    return true;
}

QString JsonReader::decodeKey(const Key& key) const
{
    if (key.escaped)
        return decodeEscaped(key.raw.data());
    return utf8Text(key.raw.data(), qsizetype(key.raw.size()));
}

void JsonReader::beginArray(QLatin1StringView key)
{
    if (peek() != Token::Array)
        failType(key, "lista");
    ++m_pos;
    m_firstInContainer = true;
}

bool JsonReader::nextElement()
{
    skipSpace();
    if (m_pos == m_end)
        failSyntax();
    if (*m_pos == ']') {
        ++m_pos;
        m_firstInContainer = false;
        return false;
    }
    if (!m_firstInContainer) {
        if (*m_pos != ',')
            failSyntax();
        ++m_pos;
    }
    m_firstInContainer = false;
    return true;
}

void JsonReader::skipValue()
{
    skipValue(0);
}

void JsonReader::skipValue(int depth)
{
    if (depth > maximumDepth)
        failSyntax();
    switch (peek()) {
    case Token::Null:
        readNull();
        break;
    case Token::Bool:
        readBool(QLatin1StringView());
        break;
    case Token::Number:
        readNumber(QLatin1StringView());
        break;
    case Token::String: {
        bool escaped = false;
        bool ascii = true;
        m_pos = scanString(m_pos + 1, escaped, ascii) + 1;
        break;
    }
    case Token::Array:
        beginArray(QLatin1StringView());
        while (nextElement())
            skipValue(depth + 1);
        break;
    case Token::Object: {
        beginObject(QLatin1StringView());
        Key key;
        while (nextMember(key))
            skipValue(depth + 1);
        break;
    }
    }
}

} // namespace detail

} // namespace ContractCoding
