#include "App/MainWindow.h"

#include "App/AppMenus.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Window/ReporterWindowGeometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>

namespace Zozodadi {

const QString MainWindow::windowID = QStringLiteral("main");

MainWindow::MainWindow(const ViewEnvironment& environment, AppUpdater& updater, QWidget* parent)
    : QMainWindow(parent)
    , m_content(MainContent::make(environment))
    , m_menus(new AppMenus(environment, updater, menuBar()))
{
    setWindowTitle(QStringLiteral("Zozodadi"));
    setCentralWidget(m_content);
    MenuLook::apply(menuBar());
    m_content->installEventFilter(this);
    // The face gets the size; the menu bar comes on top of it.
    resize(defaultSize + QSize(0, menuBar()->sizeHint().height()));
    ReporterWindowGeometry::attach(this, m_content);
}

MainWindow::~MainWindow() = default;

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Show && !m_contentShown) {
        m_contentShown = true;
        Q_EMIT contentShown(m_content);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

} // namespace Zozodadi
