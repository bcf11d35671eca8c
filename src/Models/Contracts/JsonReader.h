#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>
#include <string_view>

namespace Zozodadi {

namespace ContractCoding::detail {

// A strict reader of JSON text (RFC 8259) that hands out one value at a time,
// so that records fill straight from the bytes: no intermediate tree, no copy
// of a string but the one that ends up in the record.
class JsonReader {
public:
    enum class Token { Null, Bool, Number, String, Array, Object };

    // A member name as it stands in the text, between its quotes.
    struct Key {
        std::string_view raw;
        bool escaped = false;
    };

    explicit JsonReader(QByteArrayView json);

    // The kind of the next value; fails on text that starts no value.
    Token peek();
    void expectEnd();

    bool readBool(QLatin1StringView key);
    qint64 readInteger(QLatin1StringView key);
    double readDouble(QLatin1StringView key);
    // A text longer than `limit` code units is cut to `limit`, its last one
    // "…" (Models/Contracts/ContractLimits.h).
    QString readString(QLatin1StringView key, qsizetype limit);
    void readNull();

    void beginObject(QLatin1StringView key);
    // Reads the next member's name and its ":"; false after the last member.
    bool nextMember(Key& key);
    QString decodeKey(const Key& key, qsizetype limit) const;
    void beginArray(QLatin1StringView key);
    // Moves to the next element; false after the last element.
    bool nextElement();
    void skipValue();

    [[noreturn]] void failSyntax() const;

private:
    // A number's text, taken apart as RFC 8259 writes it.
    struct Number {
        const char* begin = nullptr;
        const char* end = nullptr;
        bool negative = false;
        std::string_view integerDigits;
        std::string_view fractionDigits;
        // Saturates far beyond any exponent a finite 64-bit value can need.
        qint64 exponent = 0;
    };
    void skipSpace();
    Number readNumber(QLatin1StringView key);
    const char* scanString(const char* p, bool& escaped, bool& ascii) const;
    // The checked string body from `body` to its closing quote as text, cut
    // to `limit` code units.
    static QString stringText(const char* body, const char* close, bool escaped, bool ascii, qsizetype limit);
    void skipValue(int depth);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_firstInContainer = false;
};

} // namespace ContractCoding::detail

} // namespace Zozodadi
