#include "Support/FilePanels.h"

#include <QMimeDatabase>

namespace Zozodadi {

QString FilePanels::contentType(const QString& extension)
{
    // A name made only of the extension: matched by extension alone, never
    // by a file's contents.
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension).name();
}

} // namespace Zozodadi
