/*
 * Turns each kind into the Portuguese message the user is shown, one fixed text per kind, with the
 * switch covering all five kinds.
 */
#include "DazizivUpdater/UpdateError.h"

namespace DazizivUpdater {

QString UpdateError::description() const
{
    switch (m_kind) {
    case Kind::FeedUnavailable:
        return QStringLiteral("Não foi possível buscar atualizações. Verifique a conexão e tente de novo.");
    case Kind::FeedNotTrusted:
        return QStringLiteral("A lista de atualizações não pôde ser verificada e foi ignorada.");
    case Kind::DownloadFailed:
        return QStringLiteral("Não foi possível baixar a atualização.");
    case Kind::DownloadNotTrusted:
        return QStringLiteral("A atualização baixada não pôde ser verificada e foi descartada.");
    case Kind::SaveFailed:
        return QStringLiteral("Não foi possível guardar a atualização baixada.");
    }
    // Reached only for a value outside the enum, such as one cast from an integer, and gives an
    // empty message.
    return {};
}

} // namespace DazizivUpdater
