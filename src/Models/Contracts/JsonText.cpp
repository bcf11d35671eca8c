#include "Models/Contracts/JsonText.h"

#include <cstring>

namespace Zozodadi {

namespace ContractCoding::detail {

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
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

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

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

// The code unit of the escape "\\uXXXX" at p, or -1 when there is none.
int unicodeEscape(const unsigned char* p, const unsigned char* end)
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    return hexUnit(reinterpret_cast<const char*>(p + 2));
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

// Decodes a string body that scanString() has already checked, from p up to
// `end`.
QString decodeEscaped(const char* p, const char* end)
{
    QString text;
    while (p != end) {
        if (*p != '\\') {
            const char* run = p;
            while (p != end && *p != '\\')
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
            if (isHighSurrogate(unit) && p != end && p[0] == '\\' && p[1] == 'u' && isLowSurrogate(hexUnit(p + 2))) {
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

// Steps as decodeEscaped() reads: an escaped surrogate pair is one step of
// two code units, a four-byte UTF-8 sequence too.
const char* unitsEnd(const char* p, const char* close, qsizetype units)
{
    qsizetype count = 0;
    while (p != close) {
        qsizetype step = 1;
        qsizetype produced = 1;
        const auto lead = static_cast<unsigned char>(*p);
        if (lead == '\\') {
            step = 2;
            if (p[1] == 'u') {
                step = 6;
                if (isHighSurrogate(hexUnit(p + 2)) && p[6] == '\\' && p[7] == 'u' && isLowSurrogate(hexUnit(p + 8))) {
                    step = 12;
                    produced = 2;
                }
            }
        } else if (lead >= 0x80) {
            step = utf8SequenceLength(
                reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(close));
            produced = step == 4 ? 2 : 1;
        }
        if (count + produced > units)
            return p;
        count += produced;
        p += step;
    }
    return close;
}

} // namespace ContractCoding::detail

} // namespace Zozodadi
