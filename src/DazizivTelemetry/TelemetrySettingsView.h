#pragma once

#include <QWidget>

namespace DazizivTelemetry {

class Telemetry;

// The section padded and at a fixed width, for a settings window that shows
// nothing else.
class TelemetrySettingsView : public QWidget {
    Q_OBJECT

public:
    TelemetrySettingsView(Telemetry* telemetry, QString appName, QString neverSent, QWidget* parent = nullptr);
};

} // namespace DazizivTelemetry
