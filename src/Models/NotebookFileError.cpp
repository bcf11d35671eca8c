/*
 * Named constructors pair a Kind with a Portuguese description: archiver output is trimmed after a
 * fixed lead, while fileFailed keeps the caller's wording whole.
 */
#include "Models/NotebookFileError.h"

namespace Zozodadi {

NotebookFileError::NotebookFileError(Kind kind, QString description)
    : DescribedError(std::move(description))
    , m_kind(kind)
{
}

NotebookFileError NotebookFileError::toolFailed(const QString& output)
{
    return { Kind::toolFailed, QStringLiteral("Não foi possível gravar o caderno no disco: ") + output.trimmed() };
}

NotebookFileError NotebookFileError::readFailed(const QString& output)
{
    // A read failure also gets Kind::toolFailed; only its lead tells reading from writing.
    return { Kind::toolFailed, QStringLiteral("Não foi possível ler o caderno no disco: ") + output.trimmed() };
}

NotebookFileError NotebookFileError::fileFailed(QString description)
{
    return { Kind::fileFailed, std::move(description) };
}

} // namespace Zozodadi
