#pragma once

class QLabel;

namespace DazizivTelemetry {

// The system's text styles the module's views use, relative to the
// platform's default font so they follow the desktop's settings.
enum class TelemetryTextStyle { Headline, Caption, SmallCaption };

// Sets `label` in `style`; captions are drawn in the secondary text colour.
void applyTextStyle(QLabel& label, TelemetryTextStyle style);

} // namespace DazizivTelemetry
