#include "DazizivTelemetry/TelemetryTextStyle.h"

#include <QLabel>

namespace DazizivTelemetry {

void applyTextStyle(QLabel& label, TelemetryTextStyle style)
{
    QFont font = label.font();
    switch (style) {
    case TelemetryTextStyle::Headline:
        font.setBold(true);
        break;
    case TelemetryTextStyle::Caption:
        font.setPointSizeF(font.pointSizeF() * 0.9);
        break;
    case TelemetryTextStyle::SmallCaption:
        font.setPointSizeF(font.pointSizeF() * 0.82);
        break;
    }
    label.setFont(font);
    if (style != TelemetryTextStyle::Headline) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label.setPalette(palette);
    }
}

} // namespace DazizivTelemetry
