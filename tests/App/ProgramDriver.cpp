// The program itself, run as a user starts it, and driven from inside as a
// user drives it: once its main window shows, every list and window is shown
// (the sources, a source's passages, the conversations with a citation's
// passage, the productions and a production's page, the production form and
// its voices sheet, a mission and its window, the settings and the About
// window), then the program is left through its own quit command, Ctrl+Q.
// Its exit status is the program's; a step that does not come about ends it
// with status 3 and a line on the error output that says which.
//
// AppProgramTest starts it over the fake service with the access code in a
// keyring of its own.
//
// Started in the preview ("--preview-reporter" <folder>), it drives the
// settings instead: once the sample production is ready in the main window,
// it saves the address and the code given in the environment
// (ZOZODADI_DRIVE_ADDRESS, ZOZODADI_DRIVE_CODE) with "Salvar e conectar",
// waits for the save's end and quits.

#include "App/AboutWindow.h"
#include "App/AppMenus.h"
#include "App/MainWindow.h"
#include "App/ZozodadiApp.h"
#include "Libraries/ProcessEnd.h"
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

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

using namespace Zozodadi;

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
    PaperPages* paper = root->paper();
    // Connected: the notebook's first production is open on ROTEIRO.
    await("connected, the first production open", [&] {
        return root->tab() == ReporterTab::script && paper->shown() == PaperPages::Shown::production;
    });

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
    say("quitting");
    main->menus()->quit()->trigger();
}

void startDriving()
{
    QTimer::singleShot(0, qApp, [] {
        try {
            if (QCoreApplication::arguments().contains(QStringLiteral("--preview-reporter")))
                drivePreview();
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

// Ends as the program's own main does.
int main(int argc, char** argv)
{
    endProcess(ZozodadiApp::run(argc, argv));
}
