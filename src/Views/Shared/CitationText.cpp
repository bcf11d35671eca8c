/*
 * Finds citation marks (a "[", one or more decimal digits of any script, a "]") and either cuts an
 * answer into plain and mark runs or writes it into a document with the marks raised. runs() and
 * insert() share the findMark() scan, each resuming from the end of the last mark found, so both
 * agree on what a mark is.
 */
#include "Views/Shared/CitationText.h"

#include "Look/Theme.h"

#include <QFontMetricsF>
#include <QTextCursor>

namespace Zozodadi::CitationText {

namespace {

// The decimal digit (any script's) that starts at `at`, as its length in
// UTF-16 units; 0 when none does.
qsizetype digitAt(const QString& text, qsizetype at)
{
    const QChar unit = text.at(at);
    // A digit beyond the Basic Multilingual Plane comes as a surrogate pair; a high surrogate
    // without its low half after it counts as no digit.
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        const char32_t point = QChar::surrogateToUcs4(unit, text.at(at + 1));
        return QChar::isDigit(point) ? 2 : 0;
    }
    return unit.isDigit() ? 1 : 0;
}

struct Mark {
    qsizetype start = -1; // the "["
    qsizetype end = -1; // one past the "]"
};

// The first complete mark at or after `from`.
Mark findMark(const QString& text, qsizetype from)
{
    // A "[" that starts no mark is passed over and the search resumes at the next "[": in "[a][3]"
    // the first fails and the mark returned is {3, 6}.
    for (qsizetype open = text.indexOf(QLatin1Char('['), from); open >= 0;
         open = text.indexOf(QLatin1Char('['), open + 1)) {
        qsizetype at = open + 1;
        while (at < text.size()) {
            const qsizetype length = digitAt(text, at);
            if (length == 0)
                break;
            at += length;
        }
        // The mark needs at least one digit and a closing "]" right after the last one, so "[]"
        // and a trailing "[12" stay plain.
        if (at > open + 1 && at < text.size() && text.at(at) == QLatin1Char(']'))
            return { open, at + 1 };
    }
    // The default start of -1 is what ends the loops in runs() and insert().
    return {};
}

} // namespace

QList<Run> runs(const QString& text)
{
    QList<Run> result;
    bool marked = false;
    qsizetype rest = 0;
    for (Mark mark = findMark(text, rest); mark.start >= 0; mark = findMark(text, rest)) {
        // For "[1][2]" the first mark starts at rest 0 but nothing was marked yet, giving "1"; the
        // second starts at rest 3 after a mark, giving ",2". An adjoining mark also appends no
        // empty plain run.
        const bool adjoining = mark.start == rest;
        if (!adjoining)
            result.append({ text.mid(rest, mark.start - rest), false });
        const QString digits = text.mid(mark.start + 1, mark.end - mark.start - 2);
        result.append({ marked && adjoining ? QLatin1Char(',') + digits : digits, true });
        rest = mark.end;
        marked = true;
    }
    if (rest < text.size())
        result.append({ text.mid(rest), false });
    return result;
}

QTextCharFormat markFormat(qreal scale)
{
    QTextCharFormat format;
    const QFont font = Theme::text(10 * scale, QFont::DemiBold);
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(Theme::accent);
    // The offset is a share of the run's own line height, in percent.
    const QFontMetricsF metrics(font);
    // With a line height of 16 pixels at scale 1, the 4 units become an offset of 25 percent.
    format.setBaselineOffset(100 * 4 * scale / (metrics.ascent() + metrics.descent()));
    return format;
}

QList<Span> insert(QTextCursor& cursor, const QString& text, qreal scale)
{
    const QTextCharFormat plain = cursor.charFormat();
    const QTextCharFormat raised = markFormat(scale);
    QList<Span> marks;
    qsizetype rest = 0;
    for (Mark mark = findMark(text, rest); mark.start >= 0; mark = findMark(text, rest)) {
        if (mark.start > rest)
            cursor.insertText(text.mid(rest, mark.start - rest), plain);
        // The position is taken before inserting, and the length counts the brackets: "[12]" gives
        // 4.
        marks.append({ cursor.position(), int(mark.end - mark.start) });
        cursor.insertText(text.mid(mark.start, mark.end - mark.start), raised);
        rest = mark.end;
    }
    if (rest < text.size())
        cursor.insertText(text.mid(rest), plain);
    return marks;
}

} // namespace Zozodadi::CitationText
