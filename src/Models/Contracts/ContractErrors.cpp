/*
 * Builds the two error types of contract coding and the detail helpers that throw them: each
 * helper formats a message naming the key (or the offending text) and throws, a DecodingError for
 * input that does not read as the record, except failNonFinite, which throws an EncodingError.
 */
#include "Models/Contracts/ContractErrors.h"

namespace Zozodadi {

namespace ContractCoding {

// m_utf8 is built from m_description after the move, which the member order allows; what() returns
// its bytes, so they live as long as the exception does.
DecodingError::DecodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

EncodingError::EncodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

namespace detail {

void failType(QLatin1StringView key, const char* expected)
{
    throw DecodingError(QStringLiteral("Tipo errado em \"%1\": esperado %2").arg(key, QString::fromUtf8(expected)));
}

void failMissing(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("Campo obrigatório ausente: \"%1\"").arg(key));
}

void failNull(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("Valor nulo em \"%1\"").arg(key));
}

void failEnum(QLatin1StringView key, const QString& text)
{
    throw DecodingError(QStringLiteral("Valor desconhecido em \"%1\": %2").arg(key, text));
}

void failDate(const QString& text)
{
    throw DecodingError(QStringLiteral("Data fora do ISO 8601: ") + text);
}

void failNonFinite(QLatin1StringView key)
{
    throw EncodingError(QStringLiteral("Número não finito em \"%1\"").arg(key));
}

void failRange(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("Valor fora do intervalo em \"%1\"").arg(key));
}

} // namespace detail

} // namespace ContractCoding

} // namespace Zozodadi
