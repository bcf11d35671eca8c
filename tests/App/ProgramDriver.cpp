// The program itself, run as a user starts it (its own main, from
// src/App/main.cpp), and driven from inside as a user drives it, one of
// these drives, named by ZOZODADI_DRIVE:
// - "windows" (the default): once its main window shows, every list and
//   window is shown (the sources, a source's passages, the conversations
//   with a citation's passage, the productions and a production's page, the
//   production form and its voices sheet, a mission and its window, the
//   settings and the About window);
// - "sound": the production on the deck plays ("driver: playing"), and once
//   the sound server has gone away (the test stops it then) the deck says
//   playback stopped; once the test has started a server again and says so
//   by a file (ZOZODADI_DRIVE_SOUND_BACK), Play plays again;
// - "updates": "Buscar atualizações…" is chosen, and the dialog it opens is
//   checked to belong to the main window and to hold it (the update host is
//   reached through a proxy of the driver's own, which hangs up: the check
//   fails, and says so in a dialog).
// - "quit-while-saving": the notebook is saved (Ctrl+S) and, while it is
//   being saved, Ctrl+Q is answered with ZOZODADI_DRIVE_ANSWER.
// Started with --preview-reporter, the preview's settings are saved with the
// address and code of ZOZODADI_DRIVE_ADDRESS and ZOZODADI_DRIVE_CODE instead.
// Then the program is left through its own quit command, Ctrl+Q. Its exit
// status is the program's; a step that does not come about ends it with
// status 3 and a line on the error output that says which. Exit-time
// handlers ran if "driver: exit-time handlers ran" is written: the program's
// end skips them.
//
// With ZOZODADI_DRIVE=quit-while-saving it drives another road instead: once
// connected, the notebook is saved to its package (Ctrl+S) and, while
// "Salvando o caderno…" shows, the program is quit (Ctrl+Q); the question
// that asks first is answered with the button ZOZODADI_DRIVE_ANSWER names.
//
// AppProgramTest starts it over the fake service with the access code in a
// keyring of its own.

#include "App/AboutWindow.h"
#include "App/AppMenus.h"
#include "App/MainWindow.h"
#include "App/ZozodadiApp.h"
#include "Models/ZozodadiEvent.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Pages/PassageRow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"
#include "Views/Window/SourcesSection.h"

#include "DazizivUpdater/AppUpdater.h"
#include "Models/AppModel.h"
#include "Models/Audio/AudioPlayer.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterTransport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

using namespace DazizivUpdater;

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

// How long one step may take on a loaded machine.
constexpr int stepLimitMs = 30000;

struct Failed {
    const char* step;
};

void say(const char* step)
{
    std::fprintf(stderr, "driver: %s\n", step);
}

// Every widget has an owner: one made without a parent is a window of its
// own, which the window system (and a clean-up of windows) takes for one of
// the program's. Only the program's windows stand alone.
void checkOwners(const char* step)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->parentWidget() || qobject_cast<MainWindow*>(window) || qobject_cast<MissionLogWindow*>(window)
            || qobject_cast<SettingsView*>(window) || qobject_cast<AboutWindow*>(window))
            continue;
        std::fprintf(stderr, "driver: after \"%s\", a widget without a parent: %s \"%s\"\n", step,
            window->metaObject()->className(), qPrintable(window->objectName()));
    }
}

// Waits until `condition` holds; a step that never comes ends the drive.
void await(const char* step, const std::function<bool()>& condition)
{
    if (!QTest::qWaitFor(condition, stepLimitMs))
        throw Failed { step };
    say(step);
    checkOwners(step);
}

template <class T> T* shownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

template <class T> T* shownIn(const QWidget* parent)
{
    for (T* found : parent->findChildren<T*>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Opens the first item of a list by the keys.
void openFirst(LazyRows* list)
{
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
}

// The stop whose name (as a screen reader says it, or its title) begins
// with `name`.
QWidget* stopNamed(const QList<QWidget*>& stops, const QString& name)
{
    for (QWidget* stop : stops) {
        const auto* button = qobject_cast<QAbstractButton*>(stop);
        if (stop->accessibleName().startsWith(name) || (button && button->text().startsWith(name)))
            return stop;
    }
    return nullptr;
}

// Every list and window shown.
void showEveryWindow(MainWindow* main, RootView* root)
{
    PaperPages* paper = root->paper();

    click(root->pageKeys()[int(ReporterTab::sources)]);
    await("sources and conversations listed", [&] {
        return paper->shown() == PaperPages::Shown::lists && paper->sourcesSection()->list()->count() == 1
            && paper->conversationsSection()->list()->count() == 1;
    });
    openFirst(paper->sourcesSection()->list());
    await("a source's passages", [&] { return shownIn<PassageRow>(paper) != nullptr; });

    click(root->pageKeys()[int(ReporterTab::sources)]);
    await("back to the lists", [&] { return paper->shown() == PaperPages::Shown::lists; });
    openFirst(paper->conversationsSection()->list());
    CitationChip* chip = nullptr;
    await("a conversation with its citation", [&] { return (chip = shownIn<CitationChip>(paper)) != nullptr; });
    click(chip);
    PassagePopover* popover = nullptr;
    await("a cited passage", [&] { return (popover = shownWindow<PassagePopover>()) != nullptr; });
    QTest::keyClick(popover, Qt::Key_Escape);
    await("the passage closed", [&] { return !shownWindow<PassagePopover>(); });

    click(root->pageKeys()[int(ReporterTab::productions)]);
    await("productions listed", [&] {
        return paper->shown() == PaperPages::Shown::productions && paper->productionsSection()->list()->count() == 1;
    });
    openFirst(paper->productionsSection()->list());
    await("a production's page", [&] { return paper->shown() == PaperPages::Shown::production; });

    click(root->tools()->newProductionButton());
    NewProductionSheet* sheet = nullptr;
    await("the production form", [&] {
        sheet = root->newProductionSheet();
        return sheet && sheet->isVisible() && sheet->inspector()->form();
    });
    ProductionForm* form = sheet->inspector()->form();
    QAbstractButton* manage = nullptr;
    await("the voices' Gerenciar", [&] {
        manage = qobject_cast<QAbstractButton*>(stopNamed(form->tabStops(), QStringLiteral("Gerenciar")));
        return manage != nullptr;
    });
    click(manage);
    VoicesSheet* voices = nullptr;
    await("the voices sheet", [&] {
        voices = form->voicesSheet();
        return voices && voices->isVisible();
    });
    QTest::keyClick(voices, Qt::Key_Escape);
    await("the voices sheet closed", [&] {
        const VoicesSheet* still = form->voicesSheet();
        return !still || !still->isVisible();
    });
    for (const QString& name : { QStringLiteral("Ana"), QStringLiteral("Bruno") }) {
        QWidget* voice = stopNamed(form->tabStops(), name);
        if (!voice)
            throw Failed { "a voice missing from the form" };
        voice->setFocus(Qt::TabFocusReason);
        QTest::keyClick(voice, Qt::Key_Space);
    }
    QAbstractButton* produce = nullptr;
    await("the production can start", [&] {
        produce = qobject_cast<QAbstractButton*>(stopNamed(form->tabStops(), QStringLiteral("Produzir")));
        return produce && produce->isEnabled();
    });
    click(produce);
    await("a mission under way", [&] { return root->status()->missionButton()->isVisible(); });
    if (QWidget* still = root->newProductionSheet(); still && still->isVisible())
        QTest::keyClick(still, Qt::Key_Escape);
    click(root->status()->missionButton());
    await("the mission window", [&] { return shownWindow<MissionLogWindow>() != nullptr; });

    main->activateWindow();
    await("the main window in front", [&] { return QApplication::activeWindow() == main; });
    QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
    await("the settings", [&] { return shownWindow<SettingsView>() != nullptr; });
    main->menus()->about()->trigger();
    await("the About window", [&] { return shownWindow<AboutWindow>() != nullptr; });
}

// The production on the deck plays, then stops for want of its sound server.
void playUntilTheSoundGoes(RootView* root)
{
    ReporterTransport* deck = root->transport();
    const auto playButton = [deck](const QString& name) -> QAbstractButton* {
        for (QAbstractButton* button : deck->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && button->accessibleName() == name)
                return button;
        }
        return nullptr;
    };
    QAbstractButton* play = nullptr;
    await("the deck ready to play", [&] { return (play = playButton(u"Reproduzir"_s)) != nullptr; });
    click(play);
    // The time moves: the sound goes out.
    await("playing", [&] { return playButton(u"Pausar"_s) && root->playerBar()->slider()->value() > 0; });
    QWidget* error = root->playerBar()->errorLine();
    await("the deck saying the sound output was lost", [&] {
        return playButton(u"Reproduzir"_s) && error->isVisible()
            && error->accessibleName() == u"A reprodução parou porque a saída de som foi perdida."_s;
    });
    // The test starts a sound server again and says so by a file: Play then
    // plays again, through the server that came back.
    say("sound lost");
    const QString back = qEnvironmentVariable("ZOZODADI_DRIVE_SOUND_BACK");
    await("the sound server back", [&] { return QFileInfo::exists(back); });
    const int stoppedAt = root->playerBar()->slider()->value();
    click(playButton(u"Reproduzir"_s));
    await("playing again", [&] {
        return playButton(u"Pausar"_s) && root->playerBar()->slider()->value() > stoppedAt;
    });
    say("playing again");
}

// "Buscar atualizações…", whose dialog belongs to the main window.
void checkForUpdates(MainWindow* main)
{
    QAction* command = main->menus()->checkForUpdates();
    await("the update command available", [&] { return command->isEnabled(); });
    command->trigger();
    QMessageBox* dialog = nullptr;
    await("an update dialog", [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                dialog = box;
        }
        return dialog != nullptr;
    });
    // Over the main window and going with it: a window of its own would
    // open wherever the desktop puts it, behind the main window as often as
    // not, and outlive it.
    if (dialog->parentWidget() != main)
        throw Failed { "the update dialog does not belong to the main window" };
    if (dialog->windowModality() != Qt::WindowModal)
        throw Failed { "the update dialog does not hold the main window" };
    dialog->accept();
    await("the update dialog closed", [&] { return !dialog->isVisible(); });
}

// Waits for the main window and its face.
std::pair<MainWindow*, RootView*> awaitMainWindow()
{
    MainWindow* main = nullptr;
    RootView* root = nullptr;
    await("main window", [&] {
        main = shownWindow<MainWindow>();
        root = main ? main->findChild<RootView*>() : nullptr;
        return root && root->isVisible();
    });
    return { main, root };
}

void drive()
{
    const std::pair<MainWindow*, RootView*> shown = awaitMainWindow();
    MainWindow* const main = shown.first;
    RootView* const root = shown.second;
    // Connected: the notebook's first production is open on ROTEIRO.
    await("connected, the first production open", [&] {
        return root->tab() == ReporterTab::script && root->paper()->shown() == PaperPages::Shown::production;
    });
    const QByteArray chosen = qgetenv("ZOZODADI_DRIVE");
    if (chosen == "sound")
        playUntilTheSoundGoes(root);
    else if (chosen == "updates")
        checkForUpdates(main);
    else
        showEveryWindow(main, root);

    // Left with every window open, as a user quits.
    main->activateWindow();
    await("the main window in front again", [&] { return QApplication::activeWindow() == main; });
    say("quitting");
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
}

void drivePreview()
{
    const std::pair<MainWindow*, RootView*> shown = awaitMainWindow();
    MainWindow* const main = shown.first;
    RootView* const root = shown.second;
    await("the sample production open", [&] { return root->paper()->shown() == PaperPages::Shown::production; });
    main->menus()->settings()->trigger();
    SettingsView* settings = nullptr;
    await("the settings", [&] { return (settings = shownWindow<SettingsView>()) != nullptr; });
    settings->addressField()->setText(qEnvironmentVariable("ZOZODADI_DRIVE_ADDRESS"));
    settings->codeField()->setText(qEnvironmentVariable("ZOZODADI_DRIVE_CODE"));
    await("the connect button", [&] { return settings->connectButton()->isEnabled(); });
    click(settings->connectButton());
    await("the address saved", [&] { return !settings->isSaving(); });
    // The line beside the button says why no connection follows.
    await("the line beside the button saying why it does not connect", [&] {
        const QWidget* line = settings->failureStatus();
        return line && line->isVisible() && line->accessibleName() == AppModel::serviceDisabled;
    });
    say("quitting");
    main->menus()->quit()->trigger();
}

void driveQuitWhileSaving()
{
    const std::pair<MainWindow*, RootView*> shown = awaitMainWindow();
    MainWindow* const main = shown.first;
    RootView* const root = shown.second;
    await("connected, the notebook can be saved", [&] { return main->menus()->saveNotebook()->isEnabled(); });
    main->activateWindow();
    await("the main window in front", [&] { return QApplication::activeWindow() == main; });
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    await("saving", [&] { return root->status()->fileMessageLabel()->text() == QStringLiteral("Salvando o caderno…"); });
    say("quitting");
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    QPushButton* answer = nullptr;
    const QString chosen = qEnvironmentVariable("ZOZODADI_DRIVE_ANSWER");
    await("asked whether to quit", [&] {
        QMessageBox* question = main->quitAlert();
        for (QAbstractButton* button : question ? question->buttons() : QList<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == chosen)
                answer = qobject_cast<QPushButton*>(button);
        }
        return answer != nullptr;
    });
    say("answered");
    click(answer);
}

// The maker's host, where the update feed lies, through a proxy of the
// driver's own, which hangs up on every connection: nothing leaves the
// machine, and the check fails at once.
void hangUpOnTheUpdateHost()
{
    class UpdateHostProxy : public QNetworkProxyFactory {
    public:
        explicit UpdateHostProxy(quint16 port)
            : m_port(port)
        {
        }
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
        {
            if (query.peerHostName() == Zozodadi::makerHost())
                return { QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port) };
            return { QNetworkProxy::NoProxy };
        }

    private:
        quint16 m_port;
    };
    auto* proxy = new QTcpServer(qApp);
    proxy->listen(QHostAddress::LocalHost);
    QObject::connect(proxy, &QTcpServer::newConnection, proxy, [proxy] {
        while (QTcpSocket* connection = proxy->nextPendingConnection()) {
            connection->close();
            connection->deleteLater();
        }
    });
    QNetworkProxyFactory::setApplicationProxyFactory(new UpdateHostProxy(proxy->serverPort()));
}

void startDriving()
{
    // Registered before the program's first step: the program's end skips
    // what runs at exit, and says so by the absence of this line.
    std::atexit([] { std::fputs("driver: exit-time handlers ran\n", stderr); });
    if (qgetenv("ZOZODADI_DRIVE") == "updates")
        hangUpOnTheUpdateHost();
    QTimer::singleShot(0, qApp, [] {
        try {
            if (QCoreApplication::arguments().contains(QStringLiteral("--preview-reporter")))
                drivePreview();
            else if (qEnvironmentVariable("ZOZODADI_DRIVE") == QStringLiteral("quit-while-saving"))
                driveQuitWhileSaving();
            else
                drive();
        } catch (const Failed& failed) {
            std::fprintf(stderr, "driver: did not come about: %s\n", failed.step);
            QCoreApplication::exit(3);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
