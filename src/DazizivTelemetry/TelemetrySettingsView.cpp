/*
 * Places one TelemetrySettingsSection, padded 26 pixels, in a widget fixed at 430 pixels wide; the
 * section does all the work.
 */
#include "DazizivTelemetry/TelemetrySettingsView.h"

#include "DazizivTelemetry/TelemetrySettingsSection.h"

#include <QVBoxLayout>

namespace DazizivTelemetry {

TelemetrySettingsView::TelemetrySettingsView(Telemetry* telemetry, QString appName, QString neverSent, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 26, 26, 26);
    layout->addWidget(new TelemetrySettingsSection(telemetry, std::move(appName), std::move(neverSent), this));
}

} // namespace DazizivTelemetry
