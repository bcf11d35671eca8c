#pragma once

#include <QString>
#include <QtGlobal>

namespace Zozodadi {

// The text inside JSON strings: well-formed UTF-8 and escapes, as the reader
// checks and decodes them.
namespace ContractCoding::detail {

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end);
// The code unit of the escape "\\uXXXX" at p, or -1 when there is none.
int unicodeEscape(const unsigned char* p, const unsigned char* end);
// Well-formed UTF-8 as text, byte order marks inside it kept as characters.
QString utf8Text(const char* p, qsizetype length);
// Decodes a string body that the reader has already checked, from p up to
// `end`: its closing quote, or a place unitsEnd() gave.
QString decodeEscaped(const char* p, const char* end);
// Where the checked string body from p holds `units` UTF-16 code units, or
// fewer where the next character (or escaped surrogate pair) would not fit;
// `close`, its closing quote, when the whole body holds no more than `units`.
const char* unitsEnd(const char* p, const char* close, qsizetype units);

} // namespace ContractCoding::detail

} // namespace Zozodadi
