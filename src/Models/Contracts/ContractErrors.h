#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <exception>

namespace Zozodadi {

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

namespace detail {

// `expected` names the JSON type that was due, in UTF-8.
[[noreturn]] void failType(QLatin1StringView key, const char* expected);
[[noreturn]] void failMissing(QLatin1StringView key);
[[noreturn]] void failNull(QLatin1StringView key);
[[noreturn]] void failEnum(QLatin1StringView key, const QString& text);
[[noreturn]] void failDate(const QString& text);
[[noreturn]] void failNonFinite(QLatin1StringView key);
[[noreturn]] void failRange(QLatin1StringView key);

} // namespace detail

} // namespace ContractCoding

} // namespace Zozodadi
