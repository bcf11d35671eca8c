/*
 * Builds the updater's settings block: a heading, the automatic-check box and a wrapped caption in
 * one vertical layout. sync copies the updater's state into the box and the caption once at
 * construction, and again whenever the updater reports a change of availability or of its
 * automatic-check setting. Toggling the box passes the new value straight to the updater. The
 * updater is held through a QPointer, so sync does nothing once it has been destroyed.
 */
#include "DazizivUpdater/UpdateSettingsSection.h"

#include "DazizivTelemetry/TelemetryTextStyle.h"
#include "DazizivUpdater/AppUpdater.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace DazizivUpdater {

namespace {

// A caption in a smaller size and the secondary text colour.
void makeCaption(QLabel* label, qreal scale)
{
    label->setFont(DazizivTelemetry::scaledFont(label->font(), scale));
    label->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace

UpdateSettingsSection::UpdateSettingsSection(AppUpdater* updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_automaticChecks(new QCheckBox(QStringLiteral("Verificar atualizações automaticamente"), this))
    , m_explanation(new QLabel(this))
{
    auto* heading = new QLabel(QStringLiteral("Atualizações"), this);
    // The heading is drawn at 85% of the label's font size and the explanation at 80%.
    makeCaption(heading, 0.85);
    makeCaption(m_explanation, 0.8);
    m_explanation->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Rows start at the leading edge on their own; aligning the whole layout
    // would shrink it to its hint and wrap the explanation in a wide window.
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(heading);
    layout->addWidget(m_automaticChecks);
    layout->addWidget(m_explanation);

    // Runs before the toggled connection exists, so this first setChecked cannot write a value
    // back to the updater.
    sync();
    connect(updater, &AppUpdater::isAvailableChanged, this, &UpdateSettingsSection::sync);
    connect(updater, &AppUpdater::automaticallyChecksForUpdatesChanged, this, &UpdateSettingsSection::sync);
    connect(m_automaticChecks, &QCheckBox::toggled, updater, &AppUpdater::setAutomaticallyChecksForUpdates);
}

QString UpdateSettingsSection::availableExplanation()
{
    return QStringLiteral("Cada atualização só é baixada e instalada com a sua confirmação.");
}

QString UpdateSettingsSection::unavailableExplanation()
{
    return QStringLiteral("Atualizações automáticas não estão disponíveis nesta versão.");
}

void UpdateSettingsSection::sync()
{
    const AppUpdater* updater = m_updater;
    if (!updater)
        return;
    const bool available = updater->isAvailable();
    // Silences toggled while the box mirrors the updater, so a change that came from the updater
    // is not sent back to it as a new setting.
    const QSignalBlocker blocker(m_automaticChecks);
    m_automaticChecks->setChecked(updater->automaticallyChecksForUpdates());
    m_automaticChecks->setEnabled(available);
    m_explanation->setText(available ? availableExplanation() : unavailableExplanation());
}

} // namespace DazizivUpdater
