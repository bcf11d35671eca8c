/*
 * Counts user-perceived characters by stepping a grapheme boundary finder until it reports no
 * further boundary.
 */
#include "Text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Zozodadi::Graphemes {

int count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace Zozodadi::Graphemes
