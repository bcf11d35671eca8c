/*
 * Trims blanks off both ends by moving two indices inward, then copies what lies between; a line
 * break at either end stops the trim.
 */
#include "Text/Blanks.h"

namespace Zozodadi::Blanks {

QString trimmed(const QString& text)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace Zozodadi::Blanks
