#include "Look/Theme.h"

#include <algorithm>

namespace Zozodadi::Theme {

namespace {

QFont face(QLatin1String family, qreal size)
{
    QFont font { QString(family) };
    font.setPixelSize(std::max(1, qRound(size)));
    // Glyphs keep their drawn shapes, as the faces were designed, rather
    // than being bent to the pixel grid: the same letters at every scale,
    // and no hinting pass over every glyph as it is first loaded (one of
    // the costliest steps of the first frame). Under the light hinting most
    // desktops ask for, advances were the design's own already: no text
    // changes its width.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QColor voice(int position)
{
    const int count = int(voices.size());
    return voices[std::size_t(((position % count) + count) % count)];
}

QFont title(qreal size)
{
    return face(titleFamily, size);
}

QFont titleItalic(qreal size)
{
    QFont font = face(titleFamily, size);
    font.setItalic(true);
    return font;
}

QFont text(qreal size, QFont::Weight weight)
{
    QFont font = face(textFamily, size);
    font.setWeight(weight);
    return font;
}

QFont serif(qreal size, QFont::Weight weight)
{
    QFont font = face(serifFamily, size);
    font.setWeight(weight);
    font.setStyleHint(QFont::Serif);
    return font;
}

QFont monospaced(qreal size, QFont::Weight weight)
{
    QFont font = face(monospacedFamily, size);
    font.setWeight(weight);
    font.setStyleHint(QFont::Monospace);
    // Code shows the characters typed: the face's ligatures would turn "-->"
    // or "!=" into arrows and signs. Qt 6.4 cannot switch single features
    // off, but it can skip shaping for scripts that need none.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const QFont& label()
{
    static const QFont font = text(11, QFont::Medium);
    return font;
}

} // namespace Zozodadi::Theme
