/*
 * Styles labels by changing their current font and palette, so each style stays relative to the
 * desktop's font.
 */
#include "DazizivTelemetry/TelemetryTextStyle.h"

#include <QLabel>

namespace DazizivTelemetry {

QFont scaledFont(QFont font, qreal factor)
{
    // A 13-pixel font at 0.82 becomes qRound(10.66) = 11 pixels; qMax keeps the result from
    // reaching 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return font;
}

void applyTextStyle(QLabel& label, TelemetryTextStyle style)
{
    QFont font = label.font();
    switch (style) {
    case TelemetryTextStyle::Headline:
        font.setBold(true);
        break;
    case TelemetryTextStyle::Caption:
        font = scaledFont(font, 0.9);
        break;
    case TelemetryTextStyle::SmallCaption:
        font = scaledFont(font, 0.82);
        break;
    }
    label.setFont(font);
    if (style != TelemetryTextStyle::Headline) {
        QPalette palette = label.palette();
        // QLabel draws its text in WindowText, so captions take the placeholder colour.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label.setPalette(palette);
    }
}

} // namespace DazizivTelemetry
