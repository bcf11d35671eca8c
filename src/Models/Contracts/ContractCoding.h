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
//   - QMap<QString, QString> fields are data: their keys are never converted.
// Reading either yields the whole value or throws DecodingError; nothing partly
// read ever escapes.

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
#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>

namespace ContractCoding {

// A JSON text or value that does not read as the record asked for.
struct DecodingError : std::exception {
    explicit DecodingError(QString description);
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// A value that JSON cannot carry (a non-finite number, an invalid date).
struct EncodingError : std::exception {
    explicit EncodingError(QString description);
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// The internet date-time form of ISO 8601, with a required zone; a fraction of
// a second is cut (never rounded) to milliseconds. None when the text is not
// such a date.
std::optional<QDateTime> parseDate(const QString& text);
// Whole seconds, UTC, zone written "Z" (2024-05-01T12:34:56Z).
QString formatDate(const QDateTime& date);

// Wire key of a field name: "_" before every upper-case letter, all lower case.
QString snakeCaseKey(QStringView fieldName);
// Field name of an incoming key: split at "_", first piece lower-cased, each
// further piece capitalised; keys without "_" stay as they are, and leading and
// trailing "_" remain.
QString camelCaseKey(QStringView wireKey);

namespace detail {

[[noreturn]] void failType(QLatin1StringView key, QLatin1StringView expected);
[[noreturn]] void failMissing(QLatin1StringView key);
[[noreturn]] void failNull(QLatin1StringView key);
[[noreturn]] void failEnum(QLatin1StringView key, const QString& text);
[[noreturn]] void failDate(const QString& text);
[[noreturn]] void failNonFinite(QLatin1StringView key);
// Whole-second UTC text of a date; throws for a date parseDate() could not
// read back (invalid, or a year outside 1 to 9999).
QString writeDate(const QDateTime& date, QLatin1StringView key);

// Names of a reflected type's fields (or enumerators) and their wire forms,
// computed once per type.
struct NameTable {
    QList<QByteArray> names;
    QList<QString> wire;
    QList<QByteArray> wireLatin1;

    qsizetype indexOfName(QStringView name) const;
    qsizetype indexOfWire(QStringView wire) const;
};
NameTable makeNameTable(const QList<QByteArray>& names);

template <class T>
const NameTable& memberTable()
{
    static const NameTable table = [] {
        QList<QByteArray> names;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
            [&](auto member) { names.append(QByteArray(member.name)); });
        return makeNameTable(names);
    }();
    return table;
}

template <class E>
const NameTable& enumTable()
{
    static const NameTable table = [] {
        QList<QByteArray> names;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>(
            [&](auto enumerator) { names.append(QByteArray(enumerator.name)); });
        return makeNameTable(names);
    }();
    return table;
}

template <class E>
constexpr auto enumValues()
{
    using Ds = boost::describe::describe_enumerators<E>;
    std::array<E, boost::mp11::mp_size<Ds>::value> values {};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Ds>([&](auto enumerator) { values[i++] = enumerator.value; });
    return values;
}

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<QList<T>> : std::true_type {};

template <class T>
constexpr bool isRecord = boost::describe::has_describe_members<T>::value;
template <class T>
constexpr bool isClosedSet = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

} // namespace detail

// The wire string of a closed value set's value.
template <class E>
    requires detail::isClosedSet<E>
QString wireName(E value)
{
    constexpr auto values = detail::enumValues<E>();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return detail::enumTable<E>().wire.at(qsizetype(i));
    }
    return {};
}

// The value whose wire string is exactly `text`, none for any other text.
template <class E>
    requires detail::isClosedSet<E>
std::optional<E> fromWireName(QStringView text)
{
    const qsizetype index = detail::enumTable<E>().indexOfWire(text);
    if (index < 0)
        return std::nullopt;
    return detail::enumValues<E>()[std::size_t(index)];
}

// Every value of a closed value set, in declaration order.
template <class E>
    requires detail::isClosedSet<E>
QList<E> allCases()
{
    constexpr auto values = detail::enumValues<E>();
    return QList<E>(values.begin(), values.end());
}

namespace detail {

// ---- reading ---------------------------------------------------------------

// V is QJsonValue or QJsonValueConstRef: reading straight from the container's
// reference saves a copy of every string.
template <class T, class V>
void readValue(const V& value, T& out, QLatin1StringView key);

template <class T>
void readRecord(const QJsonObject& object, T& out)
{
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    constexpr std::size_t count = boost::mp11::mp_size<Members>::value;
    static_assert(count <= 64, "a record has at most 64 fields");
    const NameTable& table = memberTable<T>();

    std::array<QJsonObject::const_iterator, count> found {};
    std::uint64_t present = 0;

    // Usual case: every incoming key is exactly the wire key of a field; a
    // binary search per field finds them without converting any key.
    qsizetype matched = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto it = object.constFind(QLatin1StringView(table.wireLatin1.at(qsizetype(i))));
        if (it != object.constEnd()) {
            found[i] = it;
            present |= std::uint64_t(1) << i;
            ++matched;
        }
    }
    // Otherwise convert every incoming key back to a field name; the first key
    // that names a field wins, keys that name none are ignored.
    if (matched != object.size()) {
        present = 0;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const qsizetype index = table.indexOfName(camelCaseKey(it.key()));
            if (index < 0 || (present & (std::uint64_t(1) << index)))
                continue;
            found[std::size_t(index)] = it;
            present |= std::uint64_t(1) << index;
        }
    }

    boost::mp11::mp_for_each<boost::mp11::mp_iota_c<count>>([&](auto index) {
        constexpr std::size_t i = decltype(index)::value;
        using Member = boost::mp11::mp_at_c<Members, i>;
        auto& field = out.*Member::pointer;
        using Field = std::remove_reference_t<decltype(field)>;
        const QLatin1StringView key(table.wireLatin1.at(qsizetype(i)));
        const bool has = present & (std::uint64_t(1) << i);
        if constexpr (IsOptional<Field>::value) {
            if (!has || found[i].value().isNull()) {
                field.reset();
            } else {
                typename Field::value_type inner {};
                readValue(found[i].value(), inner, key);
                field = std::move(inner);
            }
        } else {
            if (!has)
                failMissing(key);
            readValue(found[i].value(), field, key);
        }
    });
}

template <class T, class V>
void readValue(const V& value, T& out, QLatin1StringView key)
{
    if (value.isNull())
        failNull(key);
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.isString())
            failType(key, QLatin1StringView("texto"));
        out = value.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.isBool())
            failType(key, QLatin1StringView("booleano"));
        out = value.toBool();
    } else if constexpr (std::is_same_v<T, qint64>) {
        // A number with a fraction, or beyond 64 bits, is not an integer.
        if (!value.isDouble())
            failType(key, QLatin1StringView("inteiro"));
        const qint64 integer = value.toInteger(0);
        if (integer == 0 && value.toDouble() != 0.0)
            failType(key, QLatin1StringView("inteiro"));
        out = integer;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.isDouble())
            failType(key, QLatin1StringView("número"));
        out = value.toDouble();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        if (!value.isString())
            failType(key, QLatin1StringView("data"));
        const QString text = value.toString();
        std::optional<QDateTime> date = parseDate(text);
        if (!date)
            failDate(text);
        out = std::move(*date);
    } else if constexpr (isClosedSet<T>) {
        if (!value.isString())
            failType(key, QLatin1StringView("texto"));
        const QString text = value.toString();
        const std::optional<T> parsed = fromWireName<T>(text);
        if (!parsed)
            failEnum(key, text);
        out = *parsed;
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        // Keys of a map are data and stay exactly as sent.
        if (!value.isObject())
            failType(key, QLatin1StringView("objeto"));
        const QJsonObject object = value.toObject();
        QMap<QString, QString> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QString item;
            readValue(it.value(), item, key);
            map.insert(it.key(), std::move(item));
        }
        out = std::move(map);
    } else if constexpr (IsList<T>::value) {
        if (!value.isArray())
            failType(key, QLatin1StringView("lista"));
        const QJsonArray array = value.toArray();
        T list;
        list.reserve(array.size());
        for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
            typename T::value_type item {};
            readValue(*it, item, key);
            list.append(std::move(item));
        }
        out = std::move(list);
    } else if constexpr (isRecord<T>) {
        if (!value.isObject())
            failType(key, QLatin1StringView("objeto"));
        T record {};
        readRecord(value.toObject(), record);
        out = std::move(record);
    } else {
        static_assert(sizeof(T) == 0, "type without a JSON coding");
    }
}

// ---- writing ---------------------------------------------------------------

template <class T>
QJsonValue writeValue(const T& value, QLatin1StringView key);

template <class T>
QJsonObject writeRecord(const T& record)
{
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    const NameTable& table = memberTable<T>();
    QJsonObject object;
    qsizetype i = 0;
    boost::mp11::mp_for_each<Members>([&](auto member) {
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

template <class T>
QJsonValue writeValue(const T& value, QLatin1StringView key)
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
    } else if constexpr (isClosedSet<T>) {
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
    } else if constexpr (isRecord<T>) {
        return writeRecord(value);
    } else {
        static_assert(sizeof(T) == 0, "type without a JSON coding");
    }
}

QJsonDocument parseDocument(const QByteArray& json);

// ---- hashing ---------------------------------------------------------------

inline size_t combine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <class T>
size_t hashValue(const T& value, size_t seed)
{
    if constexpr (IsOptional<T>::value) {
        seed = combine(seed, size_t(value.has_value()));
        return value ? hashValue(*value, seed) : seed;
    } else if constexpr (isClosedSet<T>) {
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
    } else if constexpr (isRecord<T>) {
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
            [&](auto member) { seed = hashValue(value.*member.pointer, seed); });
        return seed;
    } else {
        return combine(seed, qHash(value, 0));
    }
}

} // namespace detail

// Feeds every field to the hash in declaration order; hashable records define
// their qHash with it.
template <class T>
    requires detail::isRecord<T>
size_t hashRecord(const T& record, size_t seed)
{
    return detail::hashValue(record, seed);
}

class Decoder {
public:
    // A JSON document: an object for a record, an array for a list.
    template <class T>
    T decode(const QByteArray& json) const
    {
        static_assert(detail::isRecord<T> || detail::IsList<T>::value, "a JSON document holds a record or a list");
        const QJsonDocument document = detail::parseDocument(json);
        T result {};
        if (document.isArray())
            detail::readValue(QJsonValue(document.array()), result, QLatin1StringView());
        else
            detail::readValue(QJsonValue(document.object()), result, QLatin1StringView());
        return result;
    }

    template <class T>
    T decode(const QJsonValue& value) const
    {
        T result {};
        detail::readValue(value, result, QLatin1StringView());
        return result;
    }
};

class Encoder {
public:
    // Compact JSON text of a record or a list.
    template <class T>
    QByteArray encode(const T& value) const
    {
        static_assert(detail::isRecord<T> || detail::IsList<T>::value, "a JSON document holds a record or a list");
        const QJsonValue json = encodeValue(value);
        const QJsonDocument document = json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
        return document.toJson(QJsonDocument::Compact);
    }

    template <class T>
    QJsonValue encodeValue(const T& value) const
    {
        return detail::writeValue(value, QLatin1StringView());
    }
};

// Readers and writers hold no state; a fresh one per call keeps every caller
// independent of the others, on any thread.
inline Decoder decoder() { return {}; }
inline Encoder encoder() { return {}; }

} // namespace ContractCoding
