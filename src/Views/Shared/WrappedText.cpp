#include "Views/Shared/WrappedText.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace Zozodadi::WrappedText {

QStringList lines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    // The layout breaks lines at line separators, not at "\n".
    QString flowing = text;
    flowing.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    flowing.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        starts.append(line.textStart());
    }
    layout.endLayout();
    starts.append(flowing.size());

    QStringList result;
    const qsizetype count = starts.size() - 1;
    const qsizetype kept = maxLines > 0 ? std::min<qsizetype>(count, maxLines) : count;
    for (qsizetype i = 0; i < kept; ++i) {
        QString line = flowing.mid(starts.at(i), starts.at(i + 1) - starts.at(i));
        line.remove(QChar::LineSeparator);
        // The space a line broke at is no part of what it shows.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        result.append(line);
    }
    if (kept < count) {
        QString rest = flowing.mid(starts.at(kept - 1));
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        result.last() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return result;
}

QStringList balancedLines(const QString& text, const QFont& font, qreal width)
{
    QStringList best = lines(text, font, width);
    if (best.size() < 2)
        return best;
    // No narrower than the widest word, which would break inside a word.
    const QFontMetricsF metrics(font);
    qreal widestWord = 0;
    for (QStringView word : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word.toString()));
    // Halve the range between a width known to need more lines and one known
    // to need no more, to the pixel.
    qreal tooNarrow = std::min(widestWord, width) - 1, enough = width;
    while (enough - tooNarrow > 1) {
        const qreal middle = (tooNarrow + enough) / 2;
        QStringList tried = lines(text, font, middle);
        if (tried.size() <= best.size()) {
            enough = middle;
            best = std::move(tried);
        } else {
            tooNarrow = middle;
        }
    }
    return best;
}

} // namespace Zozodadi::WrappedText
