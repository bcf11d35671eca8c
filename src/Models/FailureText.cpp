#include "Models/FailureText.h"

#include <exception>

namespace Zozodadi {

QString failureText()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Erro inesperado.");
    }
}

} // namespace Zozodadi
