/*
 * Builds each kind of service failure and the Portuguese text the user reads of it. Every factory
 * goes through the one constructor, which renders description() once into UTF-8, so what() can
 * hand out a pointer that lives as long as the error.
 */
#include "Services/ServiceError.h"

namespace Zozodadi {

ServiceError::ServiceError(Kind kind, int status, QString detail)
    : m_kind(kind)
    , m_status(status)
    , m_detail(std::move(detail))
{
    // Computed here because what() is noexcept and returns raw bytes; m_cancelled, set later by
    // cancelled(), does not change this text.
    m_utf8 = description().toUtf8();
}

ServiceError ServiceError::notFound(QString detail)
{
    return ServiceError(Kind::NotFound, 0, std::move(detail));
}

ServiceError ServiceError::rejected(int status, QString detail)
{
    return ServiceError(Kind::Rejected, status, std::move(detail));
}

ServiceError ServiceError::unreachable(QString message)
{
    return ServiceError(Kind::Unreachable, 0, std::move(message));
}

ServiceError ServiceError::cancelled()
{
    ServiceError error(Kind::Unreachable, 0, QStringLiteral("O pedido foi cancelado."));
    // Set after construction, so the text stays that of any Unreachable: the fixed prefix followed
    // by this message.
    error.m_cancelled = true;
    return error;
}

ServiceError ServiceError::unauthorized()
{
    return ServiceError(Kind::Unauthorized, 0, {});
}

ServiceError ServiceError::invalidResponse()
{
    return ServiceError(Kind::InvalidResponse, 0, {});
}

ServiceError ServiceError::invalidToken()
{
    return ServiceError(Kind::InvalidToken, 0, {});
}

ServiceError ServiceError::tooLarge()
{
    return ServiceError(Kind::TooLarge, 0, {});
}

QString ServiceError::description() const
{
    switch (m_kind) {
    case Kind::NotFound:
        return m_detail;
    case Kind::Rejected:
        // A 5xx is the service failing at what it was asked, not refusing it.
        if (m_status >= 500 && m_status <= 599)
            return QStringLiteral("O serviço falhou ao atender o pedido (%1): %2").arg(QString::number(m_status), m_detail);
        // For example, status 422 with detail "x" reads "O serviço recusou o pedido (422): x".
        return QStringLiteral("O serviço recusou o pedido (%1): %2").arg(QString::number(m_status), m_detail);
    case Kind::Unreachable:
        return QStringLiteral("Não foi possível falar com o serviço. ") + m_detail;
    case Kind::Unauthorized:
        return QStringLiteral("O serviço recusou o token. Confira o token nos Ajustes.");
    case Kind::InvalidToken:
        return QStringLiteral("O código de acesso tem caracteres inválidos. Cole o código de novo nos Ajustes.");
    case Kind::TooLarge:
        return QStringLiteral("O serviço enviou uma resposta grande demais para ser lida.");
    case Kind::InvalidResponse:
        // Falls out of the switch to the text below it, which also answers any value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("O serviço respondeu num formato que este app não entende. Confira se as versões combinam.");
}

} // namespace Zozodadi
