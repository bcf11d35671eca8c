/*
 * Converts between field names and snake-case wire keys and looks names up in a NameTable, whose
 * three parallel lists (names, wire keys as QString, wire keys as Latin-1 bytes) share one index
 * per field or enumerator. makeNameTable fills them in the order given, and each lookup is a
 * linear scan returning the first match or -1.
 */
#include "Models/Contracts/ContractKeys.h"

namespace Zozodadi {

namespace ContractCoding {

QString snakeCaseKey(QStringView fieldName)
{
    QString key;
    key.reserve(fieldName.size() + 4);
    for (const QChar c : fieldName) {
        // Example: "createdAt" gives "created_at"; a leading capital gives a leading "_", so "Id"
        // gives "_id".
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

    // Leading "_" are copied as they stand, the first piece is lowered, empty pieces from doubled
    // "_" are dropped and trailing "_" are appended: "__a_b_" gives "__aB_".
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
        // The same keys as bytes, so that indexOfWireKey compares against a std::string_view
        // without converting it.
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

} // namespace detail

} // namespace ContractCoding

} // namespace Zozodadi
