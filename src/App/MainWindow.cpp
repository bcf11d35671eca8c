/*
 * Builds the main window around the content and the menus, and decides how a close or a quit ends
 * the application while a notebook is being saved. A close or a quit command with saves under way
 * opens a single window-modal question instead. Its answers quit now, quit once the saves end
 * (followed through the model's saveEnded signal), or stay. quitApplication sets m_quitting, so
 * the closes it triggers pass without asking again.
 */
#include "App/MainWindow.h"

#include "App/AppMenus.h"
#include "Models/AppModel.h"
#include "Views/Placement/GrowthRoom.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Window/ReporterWindowGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace Zozodadi {

const QString MainWindow::windowID = QStringLiteral("main");
const QString MainWindow::quitQuestion = QStringLiteral("O caderno ainda está sendo salvo.");
const QString MainWindow::quitExplanation
    = QStringLiteral("Se sair agora, o salvamento é interrompido e o pacote fica como estava antes dele.");
const QString MainWindow::quitWhenSaved = QStringLiteral("Sair ao terminar");
const QString MainWindow::quitNow = QStringLiteral("Sair agora");

MainWindow::MainWindow(const ViewEnvironment& environment, DazizivUpdater::AppUpdater& updater, QWidget* parent)
    : QMainWindow(parent)
    , m_environment(environment)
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
    connect(m_menus, &AppMenus::quitAsked, this, &MainWindow::leave);
    connect(&environment.model, &AppModel::saveEnded, this, &MainWindow::saveEnded);
}

MainWindow::~MainWindow() = default;

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // m_contentShown makes this fire once, though the content may be shown again later.
    if (watched == m_content && event->type() == QEvent::Show && !m_contentShown) {
        m_contentShown = true;
        // Shown for the first time: not drawn yet.
        GrowthRoom::give(this);
        Q_EMIT contentShown(m_content);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // m_quitting lets the closes sent by closeAllWindows through; otherwise a close while saving
    // is refused and turned into the question.
    if (!m_quitting && m_environment.model.savesUnderWay() > 0) {
        event->ignore();
        ask();
        return;
    }
    QMainWindow::closeEvent(event);
    // An accepted close ends the event loop as well as the window.
    if (event->isAccepted())
        QCoreApplication::quit();
}

void MainWindow::leave()
{
    if (m_environment.model.savesUnderWay() > 0)
        ask();
    else
        quitApplication();
}

void MainWindow::ask()
{
    // Only one question at a time: a second request brings the shown one forward.
    if (m_question) {
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    auto* question = new QMessageBox(this);
    // WA_DeleteOnClose lets the QPointer m_question become null once the question is closed.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setWindowTitle(QStringLiteral("Encerrar o Zozodadi"));
    OutsideText::setAlertTexts(question, quitQuestion, quitExplanation);
    setAlertLook(question, m_environment.icons);
    QPushButton* wait = question->addButton(quitWhenSaved, QMessageBox::AcceptRole);
    QPushButton* now = question->addButton(quitNow, QMessageBox::DestructiveRole);
    QPushButton* stay = question->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    for (QPushButton* key : { wait, now, stay })
        ReporterButtonStyle::apply(key);
    question->setDefaultButton(wait);
    question->setEscapeButton(stay);
    // Cancel only closes the box, so a wait chosen at an earlier question stays in force.
    connect(wait, &QPushButton::clicked, this, [this] {
        m_quitWhenSaved = true;
        // The last save may have ended while the question stood.
        if (m_environment.model.savesUnderWay() == 0)
            quitApplication();
    });
    connect(now, &QPushButton::clicked, this, &MainWindow::quitApplication);
    m_question = question;
    question->open();
}

void MainWindow::saveEnded(bool written)
{
    if (!m_quitWhenSaved)
        return;
    // A failed save calls the waiting quit off; the user must ask again.
    if (!written) {
        m_quitWhenSaved = false;
        return;
    }
    // With two saves running, the first to end leaves one under way, so only the last one quits.
    if (m_environment.model.savesUnderWay() == 0)
        quitApplication();
}

void MainWindow::quitApplication()
{
    // Set first, so the closeEvent calls made by closeAllWindows skip the question.
    m_quitting = true;
    if (m_question)
        m_question->close();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace Zozodadi
