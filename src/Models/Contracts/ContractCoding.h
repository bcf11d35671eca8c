#pragma once

// The one JSON coding of the service's records.
//
// Records are plain structs reflected with BOOST_DESCRIBE_STRUCT; closed value
// sets are enums reflected with BOOST_DESCRIBE_ENUM. One generic reader and one
// generic writer walk that reflection:
//   - a field `createdAt` travels under the key "created_at" (and incoming keys
//     are converted back before they are matched);
//   - std::optional fields read absent and null alike as none and are left out
//     when none; every other field is required, whatever its default;
//   - keys a record does not know are ignored;
//   - enums travel as their wire strings (the snake-case form of the case name),
//     matched exactly;
//   - dates are read by parseDate() and written as whole-second UTC with "Z";
//   - QMap<QString, QString> fields are data: their keys are never converted;
//   - a text longer than its member's cap (Models/Contracts/ContractLimits.h)
//     is cut there and ends in "…", so that no text from outside costs more
//     than its cap anywhere after.
// Reading either yields the whole value or throws DecodingError; nothing partly
// read ever escapes. Whatever the writer writes, the reader reads back: an
// unpaired surrogate (which Qt writes as a "\uXXXX" escape) reads as U+FFFD,
// and a leading UTF-8 byte order mark of a document is passed over.
//
// Every field of a record carries a default member initializer, so designated
// initializers may leave fields out without a missing-initializer warning.

#include "Models/Contracts/ContractDates.h"
#include "Models/Contracts/ContractErrors.h"
#include "Models/Contracts/ContractKeys.h"
#include "Models/Contracts/ContractLimits.h"
#include "Models/Contracts/JsonReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/integer_sequence.hpp>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace Zozodadi {

namespace ContractCoding {

namespace detail {

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};
template <class T> struct IsList : std::false_type {
};
template <class T> struct IsList<QList<T>> : std::true_type {
};

// A record: a struct reflected with BOOST_DESCRIBE_STRUCT.
template <class T>
concept Record = boost::describe::has_describe_members<T>::value;

// ---- reading ---------------------------------------------------------------

// `limit` caps every text of the value: the member's own cap, which the texts
// of its lists and maps share.
template <class T> void readValue(JsonReader& in, T& out, QLatin1StringView key, qsizetype limit);

template <class Number> void checkRange(Number value, NumberRange range, QLatin1StringView key)
{
    static_assert(std::is_arithmetic_v<Number>, "a range bounds a number");
    if (double(value) < range.least || double(value) > range.most)
        failRange(key);
}

template <class T> void readRecord(JsonReader& in, T& out, QLatin1StringView key)
{
    using Fields = Members<T>;
    constexpr std::size_t count = boost::mp11::mp_size<Fields>::value;
    static_assert(count <= 64, "a record has at most 64 fields");
    const NameTable& table = memberTable<T>();

    std::uint64_t seen = 0;
    in.beginObject(key);
    JsonReader::Key member;
    while (in.nextMember(member)) {
        // An incoming key that is exactly a field's wire key names that field;
        // any other is converted back to a field name before it is matched.
        qsizetype index = member.escaped ? -1 : table.indexOfWireKey(member.raw);
        if (index < 0)
            index = table.indexOfName(camelCaseKey(in.decodeKey(member, maximumTextLength)));
        if (index < 0) {
            in.skipValue();
            continue;
        }
        boost::mp11::mp_with_index<count>(std::size_t(index), [&](auto i) {
            using Member = boost::mp11::mp_at_c<Fields, decltype(i)::value>;
            constexpr qsizetype limit = textLimit<T>(std::string_view(Member::name));
            constexpr std::optional<NumberRange> range = numberRange<T>(std::string_view(Member::name));
            auto& field = out.*Member::pointer;
            const QLatin1StringView fieldKey(table.wireLatin1.at(qsizetype(i)));
            if constexpr (IsOptional<std::remove_reference_t<decltype(field)>>::value) {
                if (in.peek() == JsonReader::Token::Null) {
                    in.readNull();
                    field.reset();
                } else {
                    typename std::remove_reference_t<decltype(field)>::value_type inner {};
                    readValue(in, inner, fieldKey, limit);
                    if constexpr (range.has_value())
                        checkRange(inner, *range, fieldKey);
                    field = std::move(inner);
                }
            } else {
                readValue(in, field, fieldKey, limit);
                if constexpr (range.has_value())
                    checkRange(field, *range, fieldKey);
            }
        });
        seen |= std::uint64_t(1) << index;
    }

    boost::mp11::mp_for_each<boost::mp11::mp_iota_c<count>>([&](auto i) {
        if (seen & (std::uint64_t(1) << i))
            return;
        using Member = boost::mp11::mp_at_c<Fields, decltype(i)::value>;
        auto& field = out.*Member::pointer;
        if constexpr (IsOptional<std::remove_reference_t<decltype(field)>>::value)
            field.reset();
        else
            failMissing(QLatin1StringView(table.wireLatin1.at(qsizetype(i))));
    });
}

template <class T> void readValue(JsonReader& in, T& out, QLatin1StringView key, qsizetype limit)
{
    if (in.peek() == JsonReader::Token::Null)
        failNull(key);
    if constexpr (std::is_same_v<T, QString>) {
        out = in.readString(key, limit);
    } else if constexpr (std::is_same_v<T, bool>) {
        out = in.readBool(key);
    } else if constexpr (std::is_same_v<T, qint64>) {
        out = in.readInteger(key);
    } else if constexpr (std::is_same_v<T, double>) {
        out = in.readDouble(key);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        if (in.peek() != JsonReader::Token::String)
            failType(key, "data");
        const QString text = in.readString(key, maximumTextLength);
        std::optional<QDateTime> date = parseDate(text);
        if (!date)
            failDate(text);
        out = std::move(*date);
    } else if constexpr (ClosedSet<T>) {
        const QString text = in.readString(key, maximumTextLength);
        const std::optional<T> parsed = fromWireName<T>(text);
        if (!parsed)
            failEnum(key, text);
        out = *parsed;
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        // Keys of a map are data and stay exactly as sent.
        QMap<QString, QString> map;
        in.beginObject(key);
        JsonReader::Key member;
        while (in.nextMember(member)) {
            QString name = in.decodeKey(member, limit);
            QString item;
            readValue(in, item, key, limit);
            map.insert(std::move(name), std::move(item));
        }
        out = std::move(map);
    } else if constexpr (IsList<T>::value) {
        T list;
        in.beginArray(key);
        while (in.nextElement()) {
            typename T::value_type item {};
            readValue(in, item, key, limit);
            list.append(std::move(item));
        }
        out = std::move(list);
    } else if constexpr (Record<T>) {
        readRecord(in, out, key);
    } else {
        static_assert(sizeof(T) == 0, "type without a JSON coding");
    }
}

// ---- writing ---------------------------------------------------------------

template <class T> QJsonValue writeValue(const T& value, QLatin1StringView key);

template <class T> QJsonObject writeRecord(const T& record)
{
    const NameTable& table = memberTable<T>();
    QJsonObject object;
    qsizetype i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto member) {
        const auto& field = record.*member.pointer;
        const QLatin1StringView key(table.wireLatin1.at(i++));
        if constexpr (IsOptional<std::remove_cvref_t<decltype(field)>>::value) {
            if (field)
                object.insert(key, writeValue(*field, key));
        } else {
            object.insert(key, writeValue(field, key));
        }
    });
    return object;
}

template <class T> QJsonValue writeValue(const T& value, QLatin1StringView key)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, qint64>) {
        return QJsonValue(value);
    } else if constexpr (std::is_same_v<T, double>) {
        // QJsonDocument would write null in place of a non-finite number.
        if (!qIsFinite(value))
            failNonFinite(key);
        return QJsonValue(value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return QJsonValue(writeDate(value, key));
    } else if constexpr (ClosedSet<T>) {
        return QJsonValue(wireName(value));
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        QJsonObject object;
        for (auto it = value.constBegin(); it != value.constEnd(); ++it)
            object.insert(it.key(), it.value());
        return object;
    } else if constexpr (IsList<T>::value) {
        QJsonArray array;
        for (const auto& item : value)
            array.append(writeValue(item, key));
        return array;
    } else if constexpr (Record<T>) {
        return writeRecord(value);
    } else {
        static_assert(sizeof(T) == 0, "type without a JSON coding");
    }
}

// ---- hashing ---------------------------------------------------------------

inline size_t combine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <class T> size_t hashValue(const T& value, size_t seed)
{
    // Qt's own hashes of plain values, beside ours of records (found with
    // the record): our namespace's qHash overloads would hide Qt's.
    using ::qHash;
    if constexpr (IsOptional<T>::value) {
        seed = combine(seed, size_t(value.has_value()));
        return value ? hashValue(*value, seed) : seed;
    } else if constexpr (ClosedSet<T>) {
        return combine(seed, qHash(wireName(value), 0));
    } else if constexpr (IsList<T>::value) {
        seed = combine(seed, qHash(value.size(), 0));
        for (const auto& item : value)
            seed = hashValue(item, seed);
        return seed;
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        // A QMap iterates in key order, so member order on the wire never matters.
        seed = combine(seed, qHash(value.size(), 0));
        for (auto it = value.constBegin(); it != value.constEnd(); ++it)
            seed = combine(combine(seed, qHash(it.key(), 0)), qHash(it.value(), 0));
        return seed;
    } else if constexpr (Record<T>) {
        boost::mp11::mp_for_each<Members<T>>([&](auto member) { seed = hashValue(value.*member.pointer, seed); });
        return seed;
    } else {
        return combine(seed, qHash(value, 0));
    }
}

} // namespace detail

// Feeds every field to the hash in declaration order; hashable records define
// their qHash with it.
template <detail::Record T> size_t hashRecord(const T& record, size_t seed)
{
    return detail::hashValue(record, seed);
}

class Decoder {
public:
    // A JSON text holding one value of type T (a record, a list, ...).
    template <class T> T decode(const QByteArray& json) const
    {
        detail::JsonReader in(json);
        T result {};
        detail::readValue(in, result, QLatin1StringView(), maximumTextLength);
        in.expectEnd();
        return result;
    }

    template <class T> T decode(const QJsonValue& value) const
    {
        // One reader for every input: the value goes back to text, as the
        // single element of an array.
        const QByteArray json = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        detail::JsonReader in(json);
        T result {};
        in.beginArray(QLatin1StringView());
        in.nextElement();
        detail::readValue(in, result, QLatin1StringView(), maximumTextLength);
        in.nextElement();
        in.expectEnd();
        return result;
    }
};

class Encoder {
public:
    // Compact JSON text of a record or a list.
    template <class T> QByteArray encode(const T& value) const
    {
        static_assert(detail::Record<T> || detail::IsList<T>::value, "a JSON document holds a record or a list");
        const QJsonValue json = encodeValue(value);
        const QJsonDocument document = json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
        return document.toJson(QJsonDocument::Compact);
    }

    template <class T> QJsonValue encodeValue(const T& value) const
    {
        return detail::writeValue(value, QLatin1StringView());
    }
};

// Readers and writers hold no state; a fresh one per call keeps every caller
// independent of the others, on any thread.
inline Decoder decoder()
{
    return {};
}
inline Encoder encoder()
{
    return {};
}

} // namespace ContractCoding

} // namespace Zozodadi
