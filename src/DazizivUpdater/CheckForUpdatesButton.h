#pragma once

#include <QAction>
#include <QPointer>

namespace DazizivUpdater {

class AppUpdater;

// The menu command "Buscar atualizações…": starts a user-initiated check,
// enabled only while the updater can start one.
class CheckForUpdatesButton : public QAction {
    Q_OBJECT

public:
    explicit CheckForUpdatesButton(AppUpdater* updater, QObject* parent = nullptr);

private:
    void sync();

    QPointer<AppUpdater> m_updater;
};

} // namespace DazizivUpdater
