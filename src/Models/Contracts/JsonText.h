#pragma once

#include <QString>
#include <QtGlobal>

// The text inside JSON strings: well-formed UTF-8 and escapes, as the reader
// checks and decodes them.
namespace ContractCoding::detail {

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end);
// The code unit of the escape "\\uXXXX" at p, or -1 when there is none.
int unicodeEscape(const unsigned char* p, const unsigned char* end);
// Well-formed UTF-8 as text, byte order marks inside it kept as characters.
QString utf8Text(const char* p, qsizetype length);
// Decodes a string body that the reader has already checked, up to its
// closing quote.
QString decodeEscaped(const char* p);

} // namespace ContractCoding::detail
