#pragma once

#include "DazizivTelemetry/TelemetryFeedbackView.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace DazizivTelemetry {

class Telemetry;

// The block an application puts into its settings window: the two consent
// switches with their explanations, what is never sent, and the button that
// opens the feedback sheet. Both switches follow the facade; the section
// keeps no copy of either consent. A switch this build cannot turn on is
// disabled, and its explanation says so.
class TelemetrySettingsSection : public QWidget {
    Q_OBJECT

public:
    TelemetrySettingsSection(Telemetry* telemetry, QString appName, QString neverSent, QWidget* parent = nullptr);

    bool isFeedbackShown() const { return !m_feedback.isNull(); }
    TelemetryFeedbackView* feedbackView() const { return m_feedback; }

private:
    void sync();
    void openFeedback();

    Telemetry* m_telemetry;
    QString m_appName;
    QString m_neverSent;
    QCheckBox* m_usage = nullptr;
    QLabel* m_usageExplanation = nullptr;
    QCheckBox* m_diagnostics = nullptr;
    QLabel* m_diagnosticsExplanation = nullptr;
    QLabel* m_closing = nullptr;
    QPointer<TelemetryFeedbackView> m_feedback;
};

} // namespace DazizivTelemetry
