/*
 * Turns text into filled paths scaled to a chosen size and gives their metrics. word uses these to
 * centre a word in a rectangle, in the title italic where that family is installed.
 */
#include "Look/Icons/IconText.h"

#include "Look/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

namespace Zozodadi::IconArt {

TextShape shapeText(QFont font, const QString& text, qreal size, qreal letterSpacing)
{
    constexpr int reference = 256;
    // The text is shaped at 256 pixels and then scaled: size 32 gives factor 0.125, and spacing 1
    // is set as 8 so that it comes back as 1.
    const qreal factor = size / reference;
    font.setPixelSize(reference);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing / factor);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QFontMetricsF metrics(font);
    return { QTransform::fromScale(factor, factor).map(path), metrics.horizontalAdvance(text) * factor,
        metrics.ascent() * factor, metrics.descent() * factor };
}

void fillText(QPainter& painter, const TextShape& shape, QPointF baseline, const QColor& colour)
{
    painter.fillPath(shape.path.translated(baseline), colour);
}

QFont wordFont()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(Theme::titleFamily))
        return Theme::titleItalic(12);
    QFont font = families.contains(QStringLiteral("Georgia")) ? QFont(QStringLiteral("Georgia"))
                                                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setItalic(true);
    return font;
}

void word(QPainter& painter, const QString& text, const QRectF& area, qreal size, const QColor& colour)
{
    const TextShape shape = shapeText(wordFont(), text, size);
    // Centres ascent plus descent in the area; the baseline lies one ascent below that top.
    const qreal top = area.center().y() - (shape.ascent + shape.descent) / 2;
    fillText(painter, shape, QPointF(area.center().x() - shape.width / 2, top + shape.ascent), colour);
}

} // namespace Zozodadi::IconArt
