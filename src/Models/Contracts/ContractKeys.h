#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Zozodadi {

// The names records and closed value sets carry on the wire: a field
// `createdAt` travels as "created_at", an enumerator as the snake-case form
// of its name.
namespace ContractCoding {

// Wire key of a field name: "_" before every upper-case letter, all lower case.
QString snakeCaseKey(QStringView fieldName);
// Field name of an incoming key: split at "_", first piece lower-cased, each
// further piece capitalised; keys without "_" stay as they are, and leading and
// trailing "_" remain.
QString camelCaseKey(QStringView wireKey);

namespace detail {

// Names of a reflected type's fields (or enumerators) and their wire forms,
// computed once per type.
struct NameTable {
    QList<QByteArray> names;
    QList<QString> wire;
    QList<QByteArray> wireLatin1;

    qsizetype indexOfName(QStringView name) const;
    qsizetype indexOfWire(QStringView wire) const;
    qsizetype indexOfWireKey(std::string_view wire) const;
};
NameTable makeNameTable(const QList<QByteArray>& names);

template <class T> using Members = boost::describe::describe_members<T, boost::describe::mod_public>;

// Descriptors: the member or enumerator descriptors of one type.
template <class Descriptors> const NameTable& nameTable()
{
    static const NameTable table = [] {
        QList<QByteArray> names;
        boost::mp11::mp_for_each<Descriptors>([&](auto descriptor) { names.append(QByteArray(descriptor.name)); });
        return makeNameTable(names);
    }();
    return table;
}

template <class T> const NameTable& memberTable()
{
    return nameTable<Members<T>>();
}

template <class E> const NameTable& enumTable()
{
    return nameTable<boost::describe::describe_enumerators<E>>();
}

template <class E> constexpr auto enumValues()
{
    using Ds = boost::describe::describe_enumerators<E>;
    std::array<E, boost::mp11::mp_size<Ds>::value> values {};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Ds>([&](auto enumerator) { values[i++] = enumerator.value; });
    return values;
}

// A closed value set: an enum reflected with BOOST_DESCRIBE_ENUM.
template <class T>
concept ClosedSet = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

} // namespace detail

// The wire string of a closed value set's value.
template <detail::ClosedSet E> QString wireName(E value)
{
    constexpr auto values = detail::enumValues<E>();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return detail::enumTable<E>().wire.at(qsizetype(i));
    }
    return {};
}

// The value whose wire string is exactly `text`, none for any other text.
template <detail::ClosedSet E> std::optional<E> fromWireName(const QString& text)
{
    const qsizetype index = detail::enumTable<E>().indexOfWire(text);
    if (index < 0)
        return std::nullopt;
    return detail::enumValues<E>()[std::size_t(index)];
}

// Every value of a closed value set, in declaration order.
template <detail::ClosedSet E> QList<E> allCases()
{
    constexpr auto values = detail::enumValues<E>();
    return QList<E>(values.begin(), values.end());
}

} // namespace ContractCoding

} // namespace Zozodadi
