/*
 * Maps each PlaybackError kind to the Portuguese text the user reads. Any captured failure becomes
 * such a text by rethrowing it and catching it as the layer it came from.
 */
#include "Models/Audio/PlaybackError.h"

#include "Services/ServiceError.h"
#include "Services/TransferError.h"

namespace Zozodadi {

QString PlaybackError::description() const
{
    switch (m_kind) {
    case Kind::Unavailable:
        return QStringLiteral("O áudio desta produção não está disponível. Conecte-se ao serviço para baixá-lo.");
    case Kind::Unreadable:
        return QStringLiteral("O arquivo de áudio desta produção não pôde ser lido.");
    case Kind::OutputTimedOut:
        return QStringLiteral("A saída de áudio não respondeu a tempo. Verifique o dispositivo de som.");
    case Kind::UnsafeName:
        return QStringLiteral("O identificador desta produção não serve como nome de arquivo.");
    case Kind::NotStarted:
        return QStringLiteral("Não foi possível iniciar a reprodução.");
    case Kind::OutputLost:
        return QStringLiteral("A reprodução parou porque a saída de som foi perdida.");
    }
    // A kind outside the listed cases yields an empty text.
    return {};
}

QString PlaybackError::describe(const std::exception_ptr& failure)
{
    // The catch clauses are tried in order, and the first matching type supplies its own
    // description.
    try {
        std::rethrow_exception(failure);
    } catch (const PlaybackError& error) {
        return error.description();
    } catch (const ServiceError& error) {
        return error.description();
    } catch (const Zozodadi::TransferError& error) {
        return error.description();
    } catch (...) {
        // Any other exception, including types not derived from std::exception, gets this general
        // load-failure text.
        return QStringLiteral("Não foi possível carregar o áudio desta produção.");
    }
}

} // namespace Zozodadi
