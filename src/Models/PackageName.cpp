/*
 * Turns a notebook title into a package file name carrying the notebook extension.
 */
#include "Models/PackageName.h"

#include "Models/NotebookFiles.h"

namespace Zozodadi::PackageName {

QString suggested(const QString& title)
{
    return proposedFileName(title, NotebookFiles::extension, QStringLiteral("Caderno"));
}

} // namespace Zozodadi::PackageName
