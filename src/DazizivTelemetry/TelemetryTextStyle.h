#pragma once

#include <QFont>

class QLabel;

namespace DazizivTelemetry {

// `font` scaled by `factor` in the unit it was given in: a font set in
// pixels has no point size to scale (its pointSizeF() is -1). The updater's
// settings section scales its captions with it too.
QFont scaledFont(QFont font, qreal factor);

// The system's text styles the module's views use, relative to the
// platform's default font so they follow the desktop's settings.
enum class TelemetryTextStyle { Headline, Caption, SmallCaption };

// Sets `label` in `style`; captions are drawn in the secondary text colour.
void applyTextStyle(QLabel& label, TelemetryTextStyle style);

} // namespace DazizivTelemetry
