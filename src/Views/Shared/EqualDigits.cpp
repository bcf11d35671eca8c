#include "Views/Shared/EqualDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace Zozodadi::EqualDigits {

namespace {

// The widest of the ten digits of `digit`'s script (Latin, Arabic-Indic...).
qreal cellWidth(const QFontMetricsF& metrics, QChar digit)
{
    const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
    qreal widest = 0;
    for (char16_t value = 0; value < 10; ++value)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + value))));
    return widest;
}

bool isDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0;
}

// Walks `text` as runs of other characters, each set as one piece, and single
// digits, each in its cell; `piece` gets every piece's text, left end and
// width (the cell's for a digit).
template <typename Piece> qreal walk(const QFontMetricsF& metrics, QStringView text, Piece piece)
{
    qreal x = 0;
    qsizetype i = 0;
    // Times and counts keep to one script: its cell is measured once.
    char16_t measuredZero = 0;
    qreal measuredCell = 0;
    while (i < text.size()) {
        if (isDigit(text.at(i))) {
            const char16_t zero = char16_t(text.at(i).unicode() - text.at(i).digitValue());
            if (zero != measuredZero) {
                measuredZero = zero;
                measuredCell = cellWidth(metrics, text.at(i));
            }
            const qreal cell = measuredCell;
            piece(text.mid(i, 1), x, cell);
            x += cell;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !isDigit(text.at(end)))
            ++end;
        const QStringView run = text.mid(i, end - i);
        const qreal advance = metrics.horizontalAdvance(run.toString());
        piece(run, x, advance);
        x += advance;
        i = end;
    }
    return x;
}

} // namespace

qreal width(const QFont& font, QStringView text)
{
    return walk(QFontMetricsF(font), text, [](QStringView, qreal, qreal) {});
}

QList<Piece> pieces(const QFont& font, QStringView text)
{
    const QFontMetricsF metrics(font);
    QList<Piece> made;
    walk(metrics, text, [&](QStringView piece, qreal x, qreal cell) {
        // A digit sits in the middle of its cell; a run fills its width.
        const qreal inset = piece.size() == 1 && isDigit(piece.front())
            ? (cell - metrics.horizontalAdvance(piece.front())) / 2
            : 0;
        made.append({ piece.toString(), x + inset });
    });
    return made;
}

void draw(QPainter& painter, const QFont& font, const QPointF& baseline, QStringView text)
{
    painter.save();
    painter.setFont(font);
    for (const Piece& piece : pieces(font, text))
        painter.drawText(QPointF(baseline.x() + piece.x, baseline.y()), piece.text);
    painter.restore();
}

} // namespace Zozodadi::EqualDigits
