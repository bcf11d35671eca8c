#pragma once

#include "Views/Shared/ViewEnvironment.h"

#include <QObject>

namespace DazizivUpdater {
class AppUpdater;
}
class QAction;
class QMenuBar;
class QWindow;

namespace Zozodadi {

// The application's menu commands, on the main window's menu bar and taken
// from whichever window is in front, a sheet over the main window
// included: "Zozodadi" with the about window, the update check, the
// settings and quitting; "Arquivo" with opening, saving and showing a
// notebook package. Each command acts on the one model; the save commands
// need a selected notebook and a connection, showing the package needs one
// remembered on disk. Quitting is the main window's to decide
// (quitAsked). There is no command for a second main window.
class AppMenus : public QObject {
    Q_OBJECT
public:
    AppMenus(const ViewEnvironment& environment, DazizivUpdater::AppUpdater& updater, QMenuBar* bar);

    QAction* about() const { return m_about; }
    QAction* checkForUpdates() const { return m_checkForUpdates; }
    QAction* settings() const { return m_settings; }
    QAction* quit() const { return m_quit; }
    QAction* openNotebook() const { return m_open; }
    QAction* saveNotebook() const { return m_save; }
    QAction* saveNotebookAs() const { return m_saveAs; }
    QAction* revealNotebook() const { return m_reveal; }

Q_SIGNALS:
    // "Encerrar Zozodadi" was chosen.
    void quitAsked();

private:
    void sync();
    void reachFrom(QWindow* focused);

    const ViewEnvironment m_environment;
    QAction* m_about;
    QAction* m_checkForUpdates;
    QAction* m_settings;
    QAction* m_quit;
    QAction* m_open;
    QAction* m_save;
    QAction* m_saveAs;
    QAction* m_reveal;
};

} // namespace Zozodadi
