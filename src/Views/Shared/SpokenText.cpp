#include "Views/Shared/SpokenText.h"

#include "Look/Theme.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace Zozodadi::SpokenText {

namespace {

constexpr int longestCue = 40;
// Pixels: the cue's design size, and the least it shrinks to.
constexpr qreal cueSize = 11.5;
constexpr qreal cueSmallest = 11;

} // namespace

QList<Run> runs(const QString& text)
{
    // The boundaries of the characters a reader sees.
    QList<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        bounds.append(at);
    const qsizetype count = bounds.size() - 1;
    const auto character = [&](qsizetype i) { return QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]); };

    QList<Run> result;
    const auto append = [&](qsizetype from, qsizetype to, bool cue) {
        if (to > from)
            result.append({ text.mid(bounds[from], bounds[to] - bounds[from]), cue });
    };
    qsizetype plainFrom = 0;
    qsizetype i = 0;
    while (i < count) {
        if (character(i) != u"[") {
            ++i;
            continue;
        }
        // The first "]" after this "[" closes the cue, if it comes soon
        // enough and something stands between them.
        qsizetype close = i + 1;
        while (close < count && close - i - 1 <= longestCue && character(close) != u"]")
            ++close;
        const qsizetype inside = close - i - 1;
        if (close < count && character(close) == u"]" && inside >= 1 && inside <= longestCue) {
            append(plainFrom, i, false);
            append(i, close + 1, true);
            plainFrom = i = close + 1;
        } else {
            ++i;
        }
    }
    append(plainFrom, count, false);
    return result;
}

QTextCharFormat cueFormat(qreal scale)
{
    QTextCharFormat format;
    // Smaller than the spoken words, but never below what reads on the
    // paper when the window is small.
    QFont face = Theme::text(std::max(cueSize * scale, cueSmallest));
    face.setItalic(true);
    format.setFont(face);
    // Dimmed by the ink's own dim colour, opaque: faded further it would
    // fall below a readable contrast on the paper.
    format.setForeground(Theme::inkDim);
    return format;
}

} // namespace Zozodadi::SpokenText
