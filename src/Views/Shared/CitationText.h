#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;

namespace Zozodadi::CitationText {

// One run of an answer: plain text, or the number of a citation mark set
// small, raised and in the accent colour.
struct Run {
    QString text;
    bool mark = false;

    bool operator==(const Run&) const = default;
};

// The answer cut into runs. A mark is "[", one or more decimal digits and
// "]"; its run holds the digits as written, led by "," when it follows the
// previous mark directly ("[1][2]" reads 1,2). Anything else in brackets
// ("[1, 2]", "[ 1]", "[a]") stays plain. Empty runs are left out.
QList<Run> runs(const QString& text);

// The look of a mark's run at `scale` design units per pixel: the text face
// at 10, semibold, in the accent, raised 4 units by a baseline offset (a
// superscript alignment would shrink the face further).
QTextCharFormat markFormat(qreal scale);

// Where a run of a document stands: its first position and its length.
struct Span {
    int position = 0;
    int length = 0;
};

// Inserts the answer at `cursor`: plain text in the cursor's own character
// format, each mark as written, brackets and all, in markFormat(scale): what
// a reader copies, and what a screen reader reads, is the answer as the
// service wrote it ("em 2019 [1]."), never digits run into the text ("em
// 2019 1."). Where the marks went.
QList<Span> insert(QTextCursor& cursor, const QString& text, qreal scale);

} // namespace Zozodadi::CitationText
