/*
 * Menu action that mirrors the updater's readiness in its enabled state and forwards each trigger
 * to the updater's checkForUpdates.
 */
#include "DazizivUpdater/CheckForUpdatesButton.h"

#include "DazizivUpdater/AppUpdater.h"

namespace DazizivUpdater {

CheckForUpdatesButton::CheckForUpdatesButton(AppUpdater* updater, QObject* parent)
    : QAction(QStringLiteral("Buscar atualizações…"), parent)
    , m_updater(updater)
{
    // The first sync sets the initial state; after that, only the two updater signals refresh it.
    sync();
    connect(updater, &AppUpdater::isAvailableChanged, this, &CheckForUpdatesButton::sync);
    connect(updater, &AppUpdater::canCheckForUpdatesChanged, this, &CheckForUpdatesButton::sync);
    connect(this, &QAction::triggered, updater, &AppUpdater::checkForUpdates);
}

void CheckForUpdatesButton::sync()
{
    // The QPointer goes null once the updater is destroyed, which leaves the action disabled.
    const AppUpdater* updater = m_updater;
    setEnabled(updater && updater->canRequestUpdate());
}

} // namespace DazizivUpdater
