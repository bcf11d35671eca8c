/*
 * Builds the settings block and keeps it in step with the Telemetry facade. sync() rereads both
 * consents and both availabilities, then rewrites the switches and all three texts. It runs at
 * construction, after each switch flip and on the facade's two change signals. A flip writes to
 * the facade first and then syncs, so a switch the facade does not accept returns to the facade's
 * value. The feedback button opens at most one sheet at a time, tracked by a QPointer.
 */
#include "DazizivTelemetry/TelemetrySettingsSection.h"

#include "DazizivTelemetry/Telemetry.h"
#include "DazizivTelemetry/TelemetryFeedbackView.h"
#include "DazizivTelemetry/TelemetryTextStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace DazizivTelemetry {

namespace {

// Makes the wrapped small caption used under each switch and for the closing text.
QLabel* explanationLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    applyTextStyle(*label, TelemetryTextStyle::SmallCaption);
    return label;
}

} // namespace

TelemetrySettingsSection::TelemetrySettingsSection(
    Telemetry* telemetry, QString appName, QString neverSent, QWidget* parent)
    : QWidget(parent)
    , m_telemetry(telemetry)
    , m_appName(std::move(appName))
    , m_neverSent(std::move(neverSent))
{
    auto* heading = new QLabel(QStringLiteral("Privacidade e beta"), this);
    heading->setObjectName(QStringLiteral("heading"));
    applyTextStyle(*heading, TelemetryTextStyle::Caption);

    m_usage = new QCheckBox(QStringLiteral("Compartilhar métricas de uso"), this);
    m_usage->setObjectName(QStringLiteral("usageSwitch"));
    // Left empty here; sync() fills it in the constructor.
    m_usageExplanation = explanationLabel(QString(), this);
    m_usageExplanation->setObjectName(QStringLiteral("usageExplanation"));

    m_diagnostics = new QCheckBox(QStringLiteral("Compartilhar relatórios de falhas"), this);
    m_diagnostics->setObjectName(QStringLiteral("diagnosticsSwitch"));
    m_diagnosticsExplanation = explanationLabel(QString(), this);
    m_diagnosticsExplanation->setObjectName(QStringLiteral("diagnosticsExplanation"));

    m_closing = explanationLabel(QString(), this);
    m_closing->setObjectName(QStringLiteral("closing"));

    auto* feedback = new QPushButton(QStringLiteral("Enviar feedback do beta…"), this);
    feedback->setObjectName(QStringLiteral("feedbackButton"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(m_usage);
    layout->addWidget(m_usageExplanation);
    layout->addWidget(m_diagnostics);
    layout->addWidget(m_diagnosticsExplanation);
    layout->addWidget(m_closing);
    layout->addWidget(feedback, 0, Qt::AlignLeft);

    // Gives the switches the facade's state before any handler is connected.
    sync();
    // After a flip the switch shows the facade's value again, which stays
    // off while the feature is unavailable.
    connect(m_usage, &QCheckBox::toggled, this, [this](bool on) {
        m_telemetry->setUsageEnabled(on);
        sync();
    });
    connect(m_diagnostics, &QCheckBox::toggled, this, [this](bool on) {
        m_telemetry->setDiagnosticsEnabled(on);
        sync();
    });
    // Changes that reach the facade from other callers also update the switches.
    connect(m_telemetry, &Telemetry::usageEnabledChanged, this, &TelemetrySettingsSection::sync);
    connect(m_telemetry, &Telemetry::diagnosticsEnabledChanged, this, &TelemetrySettingsSection::sync);
    connect(feedback, &QPushButton::clicked, this, &TelemetrySettingsSection::openFeedback);
}

void TelemetrySettingsSection::sync()
{
    // Without the blockers, setChecked would emit toggled. Its handler would write the value back
    // to the facade and call sync() again, all without a user action.
    const QSignalBlocker usageBlocker(m_usage);
    const QSignalBlocker diagnosticsBlocker(m_diagnostics);
    m_usage->setChecked(m_telemetry->usageEnabled());
    // An unavailable switch still shows the facade's value but cannot be flipped.
    m_usage->setEnabled(m_telemetry->usageAvailable());
    m_diagnostics->setChecked(m_telemetry->diagnosticsEnabled());
    m_diagnostics->setEnabled(m_telemetry->diagnosticsAvailable());
    // A switch that cannot be turned on in this build says why.
    m_usageExplanation->setText(m_telemetry->usageAvailable()
            ? QStringLiteral("Ajuda a entender quais recursos você usa e se volta ao aplicativo. Usa um identificador "
                             "aleatório desta instalação, sem seu nome ou conta.")
            : QStringLiteral("Métricas de uso ainda não estão disponíveis nesta versão."));
    m_diagnosticsExplanation->setText(m_telemetry->diagnosticsAvailable()
            ? QStringLiteral("Envia informações técnicas para investigar falhas. Você pode desligar cada opção a "
                             "qualquer momento.")
            : QStringLiteral("Relatórios de falhas ainda não estão disponíveis nesta versão."));
    // Options that start on exist only where one of them is available.
    const QString never = QStringLiteral("Não enviamos ") + m_neverSent + QLatin1Char('.');
    // With neither feature available and m_neverSent "X", the closing text is only "Não enviamos
    // X."
    m_closing->setText(m_telemetry->usageAvailable() || m_telemetry->diagnosticsAvailable()
            ? QStringLiteral("As opções começam ligadas no beta e podem ser desativadas a qualquer momento. ") + never
            : never);
}

void TelemetrySettingsSection::openFeedback()
{
    // The facade hears of every press, including one made while a sheet is already open.
    m_telemetry->feedbackOpened();
    // The sheet deletes itself when closed, which nulls the QPointer, so the next press builds a
    // new sheet.
    if (m_feedback)
        return;
    // The sheet gets its own copy of the configuration as it is at this moment.
    auto* sheet = new TelemetryFeedbackView(m_telemetry->configuration(), m_appName, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_feedback = sheet;
    // open() shows the sheet window-modal and returns at once.
    sheet->open();
}

} // namespace DazizivTelemetry
