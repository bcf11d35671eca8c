#pragma once

#include "DazizivTelemetry/TelemetryConfiguration.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace DazizivTelemetry {

// The beta feedback sheet: the user writes a message and shares a report of
// it with the build and system details, by copying it or saving it as a text
// file. The module itself sends nothing.
class TelemetryFeedbackView : public QDialog {
    Q_OBJECT

public:
    TelemetryFeedbackView(TelemetryConfiguration configuration, QString appName, QWidget* parent = nullptr);

    QString message() const;
    // The report of the current message.
    QString report() const;
    // The report text: four lines of build and system details (the
    // application, its version and build as its bundle gives them, the
    // system's name and version, the processor's architecture), an empty
    // line, then the message exactly as typed.
    static QString reportText(
        const TelemetryConfiguration& configuration, const QString& appName, const QString& message);
    // The running system's name as the user knows it ("Linux").
    static QString systemName(const TelemetryConfiguration& configuration);

private:
    void copyReport();
    void saveReport();

    TelemetryConfiguration m_configuration;
    QString m_appName;
    QPlainTextEdit* m_message = nullptr;
    QPushButton* m_share = nullptr;
};

} // namespace DazizivTelemetry
