#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

namespace Zozodadi::SpokenText {

// One piece of a spoken line: words as said, or a stage cue in brackets.
struct Run {
    QString text;
    bool cue = false;

    bool operator==(const Run&) const = default;
};

// The line cut into runs. A cue is "[", 1 to 40 characters none of which is
// "]", and "]", brackets kept; characters are those a reader sees (an
// accented letter is one however it is encoded, and a line break is one
// too), so the first "]" after a "[" ends its cue and a "[" within is part of
// it. Cues are found leftmost first. No character is dropped, added or
// moved: the runs joined give the line back. Empty runs are left out.
QList<Run> runs(const QString& text);

// The look of a cue at `scale` pixels per design unit: the text face at
// 11.5 but never under 11 pixels, regular, italic, in the dimmed ink. Words
// take the face of the text they are set in.
QTextCharFormat cueFormat(qreal scale);

} // namespace Zozodadi::SpokenText
