#include "Models/PackageName.h"

#include "Desktop/SafeFileName.h"
#include "Models/NotebookFiles.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace Zozodadi::PackageName {

QString suggested(const QString& title)
{
    // A title may hold what a file name cannot, or what would make the name
    // read otherwise than it is.
    QString name = visibleFileName(title);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == u'.' || name.at(start).isSpace()))
        ++start;
    const QString ending = QLatin1Char('.') + NotebookFiles::extension;
    name = fittingBytes(name.mid(start), maximumBytes - ending.toUtf8().size()).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Caderno");
    return name + ending;
}

QString fittingBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    qsizetype fits = 0;
    qsizetype used = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        used += QStringView(text).sliced(fits, end - fits).toUtf8().size();
        if (used > bytes)
            break;
        fits = end;
    }
    if (fits > 0)
        return text.left(fits);
    used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += QStringView(text).sliced(i, units).toUtf8().size();
        if (used > bytes)
            return text.left(i);
        i += units;
    }
    return text;
}

} // namespace Zozodadi::PackageName
