#include "App/AppMenus.h"

#include "App/AboutWindow.h"
#include "DazizivUpdater/CheckForUpdatesButton.h"
#include "Models/AppModel.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/AppWindows.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace Zozodadi {

namespace {

QAction* command(QMenu* menu, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    action->setShortcut(shortcut);
    // Taken from the settings and mission windows too.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

} // namespace

AppMenus::AppMenus(const ViewEnvironment& environment, DazizivUpdater::AppUpdater& updater, QMenuBar* bar)
    : QObject(bar)
    , m_environment(environment)
{
    QMenu* app = bar->addMenu(QStringLiteral("Zozodadi"));
    m_about = command(app, QStringLiteral("Sobre o Zozodadi"));
    m_checkForUpdates = new DazizivUpdater::CheckForUpdatesButton(&updater, app);
    app->addAction(m_checkForUpdates);
    app->addSeparator();
    m_settings = command(app, QStringLiteral("Ajustes…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    app->addSeparator();
    m_quit = command(app, QStringLiteral("Encerrar Zozodadi"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* file = bar->addMenu(QStringLiteral("Arquivo"));
    m_open = command(file, QStringLiteral("Abrir caderno…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    m_save = command(file, QStringLiteral("Salvar caderno"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAs = command(file, QStringLiteral("Salvar caderno como…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_reveal = command(file, QStringLiteral("Mostrar caderno no gerenciador de arquivos"));

    AppModel& model = environment.model;
    AboutWindow::declare(environment.windows);
    connect(m_about, &QAction::triggered, this, [this] { m_environment.windows.open(AboutWindow::windowID); });
    connect(m_settings, &QAction::triggered, this, [this] { m_environment.windows.open(SettingsView::windowID); });
    connect(m_quit, &QAction::triggered, this, &AppMenus::quitAsked);
    connect(m_open, &QAction::triggered, this, [this] { m_environment.model.openPanel(m_environment.panels); });
    connect(
        m_save, &QAction::triggered, this, [this] { m_environment.model.saveNotebook(false, m_environment.panels); });
    connect(
        m_saveAs, &QAction::triggered, this, [this] { m_environment.model.saveNotebook(true, m_environment.panels); });
    connect(m_reveal, &QAction::triggered, this, [this] { m_environment.model.revealNotebook(); });

    for (auto changed : { &AppModel::selectedNotebookIDChanged, &AppModel::notebooksChanged,
             &AppModel::connectionChanged, &AppModel::fileMessageChanged })
        connect(&model, changed, this, &AppMenus::sync);
    // The remembered package may be removed behind the model's back: looked
    // at again whenever the menu opens.
    connect(file, &QMenu::aboutToShow, this, &AppMenus::sync);
    sync();

    // A command's keys are taken where one of the widgets it belongs to is
    // not blocked by a modal window; a sheet over the main window blocks
    // the menu bar. Every window of the application that comes in front
    // gets the commands too.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppMenus::reachFrom);
}

void AppMenus::reachFrom(QWindow* focused)
{
    if (!focused)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() != focused)
            continue;
        // Not from a menu, which would list them, nor from a file panel,
        // which would open another over itself; from a sheet (the feedback
        // sheet over the settings) as from any dialog.
        const Qt::WindowType type = window->windowType();
        if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) || qobject_cast<QFileDialog*>(window))
            return;
        for (QAction* command : { m_about, m_settings, m_quit, m_open, m_save, m_saveAs, m_reveal }) {
            if (!window->actions().contains(command))
                window->addAction(command);
        }
        return;
    }
}

void AppMenus::sync()
{
    const AppModel& model = m_environment.model;
    const bool canSave = model.selectedNotebook() && model.connection().isConnected();
    m_save->setEnabled(canSave);
    m_saveAs->setEnabled(canSave);
    m_reveal->setEnabled(model.selectedNotebookURL().has_value());
}

} // namespace Zozodadi
