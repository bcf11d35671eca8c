#include "Text/TimeOfDay.h"

#include <QList>

namespace Zozodadi::TimeOfDay {

namespace {

// A pattern cut into its pieces: a run of one field letter ("HH", "ss"),
// a quoted literal ("'h'"), or one other literal character.
struct Piece {
    QString text;
    QChar field; // the field letter, or null for a literal
};

bool isFieldLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QList<Piece> pieces(const QString& pattern)
{
    QList<Piece> result;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        qsizetype end = i + 1;
        if (c == u'\'') {
            end = pattern.indexOf(u'\'', i + 1);
            end = end < 0 ? pattern.size() : end + 1;
            result.append({ pattern.mid(i, end - i), QChar() });
        } else if (isFieldLetter(c)) {
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            result.append({ pattern.mid(i, end - i), c });
        } else {
            result.append({ QString(c), QChar() });
        }
        i = end;
    }
    return result;
}

bool isSpace(const Piece& piece)
{
    return piece.field.isNull() && piece.text.size() == 1 && piece.text.at(0).isSpace();
}

bool isPunctuationOrSpace(const Piece& piece)
{
    return piece.field.isNull() && piece.text.size() == 1 && (piece.text.at(0).isSpace() || piece.text.at(0).isPunct())
        && piece.text != u"(" && piece.text != u")";
}

// Drops every field `letter` with the `separators` that lead to it ("HH:mm:ss"
// loses ":ss"), or, at the start of the pattern, those that follow it
// ("t HH:mm" loses "t "); brackets left empty go too ("(t)").
template <typename Separator> void drop(QList<Piece>& list, QChar letter, Separator isSeparator)
{
    for (qsizetype i = 0; i < list.size();) {
        if (list.at(i).field != letter) {
            ++i;
            continue;
        }
        qsizetype from = i, to = i + 1;
        while (from > 0 && isSeparator(list.at(from - 1)))
            --from;
        if (from == 0)
            while (to < list.size() && isSeparator(list.at(to)))
                ++to;
        if (from > 0 && to < list.size() && list.at(from - 1).text == u"(" && list.at(to).text == u")") {
            --from;
            ++to;
            while (from > 0 && isSpace(list.at(from - 1)))
                --from;
        }
        list.remove(from, to - from);
        i = from;
    }
}

} // namespace

QString pattern(const QLocale& locale, Style style)
{
    QList<Piece> list = pieces(locale.timeFormat(style == Style::short_ ? QLocale::ShortFormat : QLocale::LongFormat));
    // The zone goes with the spaces before it; seconds with their separator.
    drop(list, u't', isSpace);
    if (style == Style::short_)
        drop(list, u's', isPunctuationOrSpace);
    QString result;
    for (const Piece& piece : std::as_const(list))
        result += piece.text;
    return result.trimmed();
}

QString format(const QDateTime& at, Style style, const QLocale& locale)
{
    return locale.toString(at.toLocalTime().time(), pattern(locale, style));
}

} // namespace Zozodadi::TimeOfDay
