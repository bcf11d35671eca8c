/*
 * Reads strict JSON straight from a byte view by moving one cursor, m_pos, between m_begin and
 * m_end. Each read calls peek() to skip whitespace and classify the next value, then consumes
 * exactly that value and leaves the cursor just past it. The caller walks containers:
 * beginObject() or beginArray() steps past the bracket and sets m_firstInContainer, then each
 * nextMember() or nextElement() call demands a comma before every entry but the first and returns
 * false at the closing bracket. Malformed text throws DecodingError with a byte offset, and a
 * value of the wrong kind goes to failType() with the caller's key.
 */
#include "Models/Contracts/JsonReader.h"

#include "Models/Contracts/ContractErrors.h"
#include "Models/Contracts/ContractLimits.h"
#include "Models/Contracts/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace Zozodadi {

namespace ContractCoding::detail {

namespace {

// Deeper nesting in a skipped value is refused rather than risking the stack.
constexpr int maximumDepth = 1024;

// Only the four whitespace bytes JSON allows count, so a form feed or vertical tab between tokens
// is a syntax error.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// m_begin stays at the true start, so offsets in failSyntax() count a skipped byte order mark too.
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

// Classifies by the first byte alone and consumes nothing; 't' or 'n' only promise a literal,
// which the matching read checks in full. At the end of input it fails, so callers need no end
// check of their own.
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
        // failSyntax() never returns, so no value follows the default case.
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

// The length check comes first so the comparison never reads past `end`; the cursor moves only on
// a full match, e.g. with "nul" left, 3 < 4 returns false.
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
    // peek() only saw 't' or 'f', so text such as "tru" ends here as a syntax error, not a type
    // error.
    failSyntax();
}

// Splits the number into parts without converting it; the views point into the input and stay
// valid only while those bytes live.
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
    // For "012" the integer part is "0" and the cursor stops before "12", which the caller's next
    // separator check then rejects.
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
        // The sign is noted before being skipped, since the digit loop below reads only
        // magnitudes.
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
    // Treats integer and fraction digits as one digit string, so "12.5" is "125" with scale -1.
    const auto digitAt = [&](std::size_t i) {
        return i < integerDigits.size() ? integerDigits[i] : fractionDigits[i - integerDigits.size()];
    };
    std::size_t count = integerDigits.size() + fractionDigits.size();
    qint64 scale = exponent - qint64(fractionDigits.size());
    // Trailing zeros after the point are dropped: "4.0" becomes "4" with scale 0, while "4e2" is
    // "4" with scale 2, giving 400.
    while (scale < 0 && count > 0 && digitAt(count - 1) == '0') {
        --count;
        ++scale;
    }
    std::size_t first = 0;
    while (first < count && digitAt(first) == '0')
        ++first;
    // Every digit zero, "-0" and "0.000" included, gives 0 whatever the exponent.
    if (first == count)
        return 0;
    // A nonzero digit left below the units place makes a fraction: "0.05" keeps "5" with scale -2.
    if (scale < 0)
        return std::nullopt;

    // A negative number may reach 2^63 in magnitude, so -9223372036854775808 still fits.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i < count; ++i) {
        const auto digit = std::uint64_t(digitAt(i) - '0');
        // Checks magnitude * 10 + digit <= limit before computing it, so the unsigned value never
        // wraps.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // The magnitude is nonzero here, so even a capped scale of 1'000'000'000 overflows within
    // about 19 steps and the loop stays short.
    for (; scale > 0; --scale) {
        if (magnitude > limit / 10)
            return std::nullopt;
        magnitude *= 10;
    }
    // For a magnitude of 2^63 the unsigned negation and conversion yield qint64's minimum.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The power of ten of a number's first significant digit; the number is not
// zero.
qint64 decimalOrder(std::string_view integerDigits, std::string_view fractionDigits, qint64 exponent)
{
    // "0.05" has no nonzero integer digit, so its order comes from the fraction: -1 - 1 = -2;
    // "123e-400" gives 3 - 0 - 1 - 400 = -398.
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
    // A fraction or a value outside 64 bits is a type error under the key, not a syntax error.
    if (!value)
        failType(key, "inteiro");
    return *value;
}

double JsonReader::readDouble(QLatin1StringView key)
{
    const Number number = readNumber(key);
    double value = 0;
    const auto [end, error] = std::from_chars(number.begin, number.end, value);
    // from_chars reports out_of_range both for overflow and underflow; a negative decimal order
    // marks the underflow case.
    if (error == std::errc::result_out_of_range
        && decimalOrder(number.integerDigits, number.fractionDigits, number.exponent) < 0) {
        // Smaller than the smallest double: it rounds to zero.
        return number.negative ? -0.0 : 0.0;
    }
    // readNumber() already fixed the number's extent, so stopping short of number.end, an error,
    // or an infinity all count as a type error.
    if (error != std::errc() || end != number.end || !qIsFinite(value))
        failType(key, "número finito");
    return value;
}

// Validates a string body from just after its opening quote and returns the closing quote's
// position without building any text; `escaped` reports any backslash and `ascii` any byte of 0x80
// or above.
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
        // Raw control bytes must be escaped in JSON strings.
        if (c < 0x20)
            failSyntax();
        if (c == '\\') {
            escaped = true;
            // A backslash as the last byte has no escape letter to read.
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
            // utf8SequenceLength() returns 0 for a bad lead byte, a truncated or overlong
            // sequence, an encoded surrogate, or anything above U+10FFFF.
            const int length = utf8SequenceLength(u, end);
            if (length == 0)
                failSyntax();
            u += length;
        } else {
            ++u;
        }
    }
}

QString JsonReader::stringText(const char* body, const char* close, bool escaped, bool ascii, qsizetype limit)
{
    // A text never holds more code units than its body has bytes: only a
    // longer body can pass the limit, and only then is it counted.
    bool cut = false;
    // With limit 5, the 7-byte body "abcdefg" holds more than 5 units, so it is cut after "abcd"
    // and the ellipsis is appended.
    if (close - body > limit && unitsEnd(body, close, limit) != close) {
        close = unitsEnd(body, close, limit - 1);
        cut = true;
    }
    QString text;
    if (escaped)
        text = decodeEscaped(body, close);
    else
        text = ascii ? QString::fromLatin1(body, close - body) : utf8Text(body, close - body);
    if (cut)
        text.append(ellipsis);
    return text;
}

QString JsonReader::readString(QLatin1StringView key, qsizetype limit)
{
    if (peek() != Token::String)
        failType(key, "texto");
    const char* body = m_pos + 1;
    bool escaped = false;
    bool ascii = true;
    const char* close = scanString(body, escaped, ascii);
    // The cursor moves past the closing quote before conversion, so a cut text still leaves the
    // reader after the whole string.
    m_pos = close + 1;
    return stringText(body, close, escaped, ascii, limit);
}

void JsonReader::beginObject(QLatin1StringView key)
{
    if (peek() != Token::Object)
        failType(key, "objeto");
    ++m_pos;
    m_firstInContainer = true;
}

// key.raw is a view into the input, so a Key must not outlive those bytes; decodeKey() turns it
// into text only when needed.
bool JsonReader::nextMember(Key& key)
{
    skipSpace();
    if (m_pos == m_end)
        failSyntax();
    if (*m_pos == '}') {
        ++m_pos;
        // Clearing the shared flag here tells the enclosing container, whose entry this object
        // was, to expect a comma next.
        m_firstInContainer = false;
        return false;
    }
    if (!m_firstInContainer) {
        if (*m_pos != ',')
            failSyntax();
        ++m_pos;
        // After a comma the name must follow; "{"a":1,}" reaches the quote check with '}' and
        // fails.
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

// Passes ascii as false, so an unescaped key always goes through utf8Text(), which gives the same
// text for pure ASCII.
QString JsonReader::decodeKey(const Key& key, qsizetype limit) const
{
    const char* body = key.raw.data();
    return stringText(body, body + key.raw.size(), key.escaped, false, limit);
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
        // No space is skipped after the comma because the element's own read calls peek(); a
        // trailing "[1,]" then fails there on ']'.
        ++m_pos;
    }
    m_firstInContainer = false;
    return true;
}

void JsonReader::skipValue()
{
    skipValue(0);
}

// Each nested container adds one to depth, so input nested past 1024 levels fails instead of
// recursing further; strings are scanned without building text.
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

} // namespace ContractCoding::detail

} // namespace Zozodadi
