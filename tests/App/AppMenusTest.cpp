#include "App/AppMenus.h"

#include "App/AboutWindow.h"
#include "App/MainWindow.h"
#include "DazizivTelemetry/TelemetryFeedbackView.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Look/BundledFonts.h"
#include "Models/ZozodadiEvent.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Shared/VisibleFocus.h"
#include "Views/Shared/Wordmark.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

using namespace DazizivUpdater;

using namespace ViewFixture;
using Zozodadi::AboutWindow;
namespace FocusEdge = Zozodadi::FocusEdge;
using Zozodadi::MissionLogWindow;
using Zozodadi::RootView;
using Zozodadi::SettingsView;

namespace {

QString toText(const QRect& rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The menu commands of the main window, and the window itself.
class AppMenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void theCommands()
    {
        ViewsFixture f;
        f.make();
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        QCOMPARE(window.windowTitle(), u"Zozodadi"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A new window is of the default size where the screen holds it;
        // on a smaller one (the offscreen platform's 800 x 800) the face is
        // the largest 3:2 the screen holds.
        const QRect area = window.screen()->availableGeometry();
        const QSize face = window.content()->size();
        if (area.contains(window.frameGeometry().topLeft() + QPoint(MainWindow::defaultSize.width(), 0)))
            QCOMPARE(face, MainWindow::defaultSize);
        else
            QVERIFY2(std::abs(face.width() - 1.5 * face.height()) <= 1 && window.frameGeometry().width() <= area.width(),
                qPrintable(u"%1x%2"_s.arg(face.width()).arg(face.height())));

        QStringList menus;
        QList<QStringList> items;
        for (QAction* menu : window.menuBar()->actions()) {
            menus << menu->text();
            QStringList texts;
            for (QAction* item : menu->menu()->actions()) {
                if (!item->isSeparator())
                    texts << item->text()
                            + (item->shortcut().isEmpty() ? QString() : u" "_s + item->shortcut().toString());
            }
            items << texts;
        }
        QCOMPARE(menus, (QStringList { u"Zozodadi"_s, u"Arquivo"_s }));
        QCOMPARE(items.at(0),
            (QStringList { u"Sobre o Zozodadi"_s, u"Buscar atualizações…"_s, u"Ajustes… Ctrl+,"_s,
                u"Encerrar Zozodadi Ctrl+Q"_s }));
        QCOMPARE(items.at(1),
            (QStringList { u"Abrir caderno… Ctrl+O"_s, u"Salvar caderno Ctrl+S"_s,
                u"Salvar caderno como… Ctrl+Shift+S"_s, u"Mostrar caderno no gerenciador de arquivos"_s }));
        // No command for a new window.
        for (QAction* menu : window.menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions())
                QVERIFY(item->shortcut() != QKeySequence(Qt::CTRL | Qt::Key_N));
        }
        // The updater is not available outside a bundle that allows it.
        QVERIFY(!window.menus()->checkForUpdates()->isEnabled());

        // The bar reads light on the window's dark; its menus stand on the
        // face's paper with rows of one roomy height.
        QMenuBar* bar = window.menuBar();
        const QImage strip = ReviewGrab::grabOnScreen(bar, u"main-window-menu-bar"_s);
        double brightest = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width() / 3; ++x)
                brightest = std::max(brightest, ReviewGrab::luminance(strip.pixel(x, y)));
        const QColor ground = ReviewGrab::mean(strip, QRect(strip.width() - 12, 2, 8, strip.height() - 4));
        QVERIFY2(ReviewGrab::distance(ground, Zozodadi::MenuLook::barBackground) <= 3, qPrintable(ground.name()));
        QVERIFY2(brightest > ReviewGrab::luminance(Zozodadi::MenuLook::barBackground.rgb()) + 150,
            qPrintable(QString::number(brightest)));
        QMenu* file = bar->actions().at(1)->menu();
        file->popup(window.mapToGlobal(QPoint(0, bar->height())));
        QTRY_VERIFY(file->isVisible());
        for (QAction* item : file->actions()) {
            if (!item->isSeparator())
                QCOMPARE(file->actionGeometry(item).height(), Zozodadi::MenuLook::rowHeight);
        }
        const QImage menu = ReviewGrab::grabOnScreen(file, u"main-window-menu-arquivo"_s);
        const QRect last = file->actionGeometry(file->actions().last());
        const qreal ratio = ReviewGrab::screenRatio();
        const QColor paper = ReviewGrab::mean(
            menu, QRect((QPointF(last.right() - 14, last.top() + 4) * ratio).toPoint(), QSize(4, 4) * int(ratio)));
        QVERIFY2(ReviewGrab::distance(paper, Zozodadi::Theme::background) <= 3, qPrintable(paper.name()));
        QVERIFY(!file->mask().contains(QPoint(0, 0)));
        file->close();
    }

    // Saving needs a selected notebook and a connection; showing the
    // package needs one remembered; opening is always there.
    void theCommandsFollowTheModel()
    {
        ViewsFixture f;
        f.account().saveNotebooks({ notebook(u"a"_s) });
        AppModel& model = f.make();
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        AppMenus* menus = window.menus();
        QVERIFY(model.selectedNotebook());
        QVERIFY(menus->openNotebook()->isEnabled());
        QVERIFY(!menus->saveNotebook()->isEnabled());
        QVERIFY(!menus->saveNotebookAs()->isEnabled());
        QVERIFY(!menus->revealNotebook()->isEnabled());

        f.routeCheck({ notebook(u"a"_s) });
        runTask(model.refresh());
        QVERIFY(menus->saveNotebook()->isEnabled());
        QVERIFY(menus->saveNotebookAs()->isEnabled());
        QVERIFY(!menus->revealNotebook()->isEnabled());
        QVERIFY(menus->openNotebook()->isEnabled());

        model.setSelectedNotebookID(std::nullopt);
        QVERIFY(!menus->saveNotebook()->isEnabled());
        QVERIFY(!menus->saveNotebookAs()->isEnabled());

        // Opening asks the panels of the environment for packages.
        menus->openNotebook()->trigger();
        QCOMPARE(f.panels.opensShown.size(), 1);
        QVERIFY(f.panels.opensShown.first().packagesAsFiles);
        // The settings open by their id.
        bool asked = false;
        f.windows.registerWindow(u"ajustes"_s, [&] {
            asked = true;
            return new QWidget;
        });
        menus->settings()->trigger();
        QVERIFY(asked);
        delete f.windows.window(u"ajustes"_s);
    }

    // "Nova produção" is a sheet over the main window, which blocks the
    // window's menu bar: the application's commands are taken from the
    // sheet all the same, and from the other windows.
    void theCommandsAnswerFromEveryWindow()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        QWidget* settings = nullptr;
        f.windows.registerWindow(SettingsView::windowID, [&] { return settings = new QWidget; });
        const auto closeSettings = qScopeGuard([&] { delete f.windows.window(SettingsView::windowID); });
        window.show();
        window.activateWindow();
        QVERIFY(holdsTheKeyboard(&window));
        auto* root = qobject_cast<RootView*>(window.content());
        QVERIFY(root);
        QTest::keyClick(root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(madeAndShown(root->newProductionSheet()));
        QWidget* sheet = root->newProductionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(holdsTheKeyboard(sheet));

        QTest::keyClick(sheet, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(madeAndShown(settings));
        QVERIFY(settings);
        QVERIFY(holdsTheKeyboard(settings));
        QTest::keyClick(settings, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.panels.opensShown.size(), 1);

        sheet->activateWindow();
        QVERIFY(holdsTheKeyboard(sheet));
        QTest::keyClick(sheet, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.panels.opensShown.size(), 2);
        // Quitting closes every window, the sheet's too.
        QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!settings->isVisible());
    }

    // The feedback sheet, a sheet of the telemetry module over the
    // settings: Ctrl+, and Ctrl+Q answer there as from any window.
    void theCommandsAnswerFromTheFeedbackSheet()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        QWidget* settings = nullptr;
        f.windows.registerWindow(SettingsView::windowID, [&] { return settings = new QWidget; });
        const auto closeSettings = qScopeGuard([&] { delete f.windows.window(SettingsView::windowID); });
        window.show();
        QVERIFY(holdsTheKeyboard(&window));
        f.windows.open(SettingsView::windowID);
        QVERIFY(settings);
        QVERIFY(holdsTheKeyboard(settings));
        DazizivTelemetry::TelemetryFeedbackView feedback(f.telemetry.configuration(), u"Zozodadi"_s, settings);
        QCOMPARE(feedback.windowType(), Qt::Sheet);
        feedback.show();
        feedback.activateWindow();
        QVERIFY(holdsTheKeyboard(&feedback));

        QTest::keyClick(&feedback, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.panels.opensShown.size(), 1);
        QTest::keyClick(&feedback, Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(holdsTheKeyboard(settings));
        feedback.activateWindow();
        QVERIFY(holdsTheKeyboard(&feedback));
        QTest::keyClick(&feedback, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!feedback.isVisible());
    }

    // The about window: the wordmark and the version on the settings'
    // paper, as large as its content and wide enough for its title.
    void theAboutWindow()
    {
        ViewsFixture f;
        f.make();
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::setApplicationVersion(u"2.4.1"_s);
        window.menus()->about()->trigger();
        auto* about = qobject_cast<AboutWindow*>(f.windows.window(AboutWindow::windowID));
        QVERIFY(about);
        const auto close = qScopeGuard([about] { delete about; });
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->windowTitle(), u"Sobre o Zozodadi"_s);
        // A window to a screen reader, which says so as it opens, not a
        // filler it passes over.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(about);
        QCOMPARE(told->role(), QAccessible::Window);
        QCOMPARE(told->text(QAccessible::Name), u"Zozodadi, versão 2.4.1"_s);
        QVERIFY(about->findChild<Zozodadi::Wordmark*>());
        QCOMPARE(about->versionLabel()->text(), u"Versão 2.4.1"_s);
        QCOMPARE(about->size(), about->sizeHint());
        QCOMPARE(about->width(), AboutWindow::columnWidth);
        QVERIFY(about->minimumSize() == about->maximumSize());
        // Room for the title in the title bar, with the window's buttons.
        QVERIFY(about->width() > QFontMetrics(about->font()).horizontalAdvance(about->windowTitle()) + 120);
        const QImage picture = ReviewGrab::grabOnScreen(about, u"about-window"_s);
        const QColor paper
            = ReviewGrab::mean(picture, QRect(QPoint(4, 4) * int(ReviewGrab::screenRatio()), QSize(6, 6)));
        QVERIFY2(ReviewGrab::distance(paper, Zozodadi::Theme::background) <= 3, qPrintable(paper.name()));
        // A second command brings the same window forward.
        window.menus()->about()->trigger();
        QCOMPARE(f.windows.window(AboutWindow::windowID), about);
    }

    // Every window the application opens besides the main one lies wholly
    // within the screen's available area, placed by the application rather
    // than left to a window manager: over the main window where the screen
    // lets it, else moved in from the edge. The settings, the mission
    // window and the about window.
    void theWindowsFitTheScreen()
    {
        ViewsFixture f;
        // Connected: the settings show the key section at their foot.
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        SettingsView::declare(f.environment(), *f.tokens, f.telemetry, updater);
        MissionLogWindow::declare(f.environment());
        const QRect area = window.screen()->availableGeometry();
        // Not where a window placed by default would be, and below the
        // middle, so that a window as tall as the settings centred on it
        // ends below the screen's foot.
        window.move(area.left() + 120, area.top() + area.height() / 4);
        window.show();
        window.activateWindow();
        QVERIFY(holdsTheKeyboard(&window));
        // What opens over the main window stands over its face, under the
        // menu bar.
        auto* root = qobject_cast<RootView*>(window.content());
        QVERIFY(root);
        const QRect main(root->face()->mapToGlobal(QPoint(0, 0)), root->face()->size());
        QVERIFY(main.center().y() > window.frameGeometry().center().y() + 2);
        for (const QString& id : { SettingsView::windowID, MissionLogWindow::windowID, AboutWindow::windowID }) {
            // Opened from the main window, as the menu and the status line do.
            window.activateWindow();
            QVERIFY(holdsTheKeyboard(&window));
            QWidget* opened = f.windows.open(id);
            QVERIFY(opened);
            const auto close = qScopeGuard([opened] { delete opened; });
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            const QRect placed = opened->frameGeometry();
            QVERIFY2(area.contains(placed), qPrintable(u"%1: %2 outside %3"_s.arg(id, toText(placed), toText(area))));
            QVERIFY2(opened->testAttribute(Qt::WA_Moved), qPrintable(id));
            // Centred over the main window's face on each axis where it
            // need not be moved in from an edge.
            const auto centred = [](int centre, int low, int high, int wanted) {
                return std::abs(centre - wanted) <= 1 || low == 0 || high == 0;
            };
            QVERIFY2(centred(placed.center().x(), placed.left() - area.left(), area.right() - placed.right(),
                         main.center().x())
                    && centred(placed.center().y(), placed.top() - area.top(), area.bottom() - placed.bottom(),
                        main.center().y()),
                qPrintable(u"%1: %2 over %3"_s.arg(id, toText(placed), toText(main))));
            ReviewGrab::grabOnScreen(opened, u"window-fit-"_s + id);
            // What the settings hold scrolls where the screen is too short
            // for all of it, and only there.
            if (auto* settings = qobject_cast<SettingsView*>(opened)) {
                QVERIFY(settings->keySection());
                auto* scroll = settings->findChild<QScrollArea*>();
                QVERIFY(scroll);
                const int whole = scroll->widget()->heightForWidth(scroll->widget()->width());
                const int frame = placed.height() - opened->height();
                const bool tooShort = whole + frame > area.height();
                QCOMPARE(scroll->verticalScrollBar()->isVisible(), tooShort);
                QCOMPARE(scroll->viewport()->height(), tooShort ? area.height() - frame : whole);
                QCOMPARE(scroll->verticalScrollBar()->maximum(), whole - scroll->viewport()->height());
            }
        }
    }

    // The window starts with the focus on the notebook picker, where the
    // face's keyboard order begins, though the face was made before the
    // window took it in; Space there opens the picker, not the settings.
    void startsOnThePicker()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        window.show();
        window.activateWindow();
        QVERIFY(holdsTheKeyboard(&window));
        auto* root = qobject_cast<RootView*>(window.content());
        QVERIFY(root);
        QTRY_COMPARE(QApplication::focusWidget(), root->picker());
        QTest::keyClick(root->picker(), Qt::Key_Space);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
        QVERIFY(!f.windows.window(u"ajustes"_s));
    }

    // A key pressed in a window puts the keyboard in use there, as the
    // desktop's toolkit takes it, and the focus shows from then on: the
    // picker the window started on shows it from the first key, whichever;
    // a window opened by its shortcut before any Tab (Ctrl+, for the
    // settings) shows at once the focus it gives itself. Written for review.
    void theFirstKeyShowsTheFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << int(Qt::ControlModifier);
    }
    void theFirstKeyShowsTheFocus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        SettingsView::declare(f.environment(), *f.tokens, f.telemetry, updater);
        const auto closeSettings = qScopeGuard([&] { delete f.windows.window(SettingsView::windowID); });
        window.show();
        window.activateWindow();
        QVERIFY(holdsTheKeyboard(&window));
        auto* root = qobject_cast<RootView*>(window.content());
        QVERIFY(root);
        QTRY_COMPARE(QApplication::focusWidget(), root->picker());
        // As the window opened: no key yet, no edge.
        QVERIFY(!FocusEdge::shows(root->picker()));

        QTest::keyClick(root->picker(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget* shown = root->picker();
        if (key == Qt::Key_Comma) {
            QWidget* settings = nullptr;
            QTRY_VERIFY((settings = f.windows.window(SettingsView::windowID)));
            QVERIFY(holdsTheKeyboard(settings));
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == settings);
            shown = QApplication::focusWidget();
            QCOMPARE(shown, static_cast<SettingsView*>(settings)->addressField());
        }
        QVERIFY2(FocusEdge::shows(shown), qPrintable(VisibleFocus::nameOf(shown)));
        const VisibleFocus::Grabs grabs = VisibleFocus::grabBoth(shown);
        VisibleFocus::writeSheet(
            { VisibleFocus::pair(grabs) }, u"focus-first-key-"_s + QString::fromUtf8(QTest::currentDataTag()));
        const QString fault = VisibleFocus::fault(grabs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Closing the main window while a notebook's package is being saved
    // asks first, and the answer holds: "Cancelar" stays and the save goes
    // on; "Sair ao terminar" quits only once every save under way has
    // written its package (and stays when the save fails, the status line
    // saying why); "Sair agora" quits at once. Each bundle is held by the
    // service until the test lets it go, the first asked for first.
    void closingWhileSavingAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("quitsAtTheAnswer");
        QTest::addColumn<bool>("quitsWhenSaved");
        QTest::newRow("cancel") << u"Cancelar"_s << 1 << false << false << false;
        QTest::newRow("when saved") << MainWindow::quitWhenSaved << 1 << false << false << true;
        QTest::newRow("when both saves are") << MainWindow::quitWhenSaved << 2 << false << false << true;
        QTest::newRow("when saved, but it fails") << MainWindow::quitWhenSaved << 1 << true << false << false;
        QTest::newRow("now") << MainWindow::quitNow << 2 << false << true << true;
    }
    void closingWhileSavingAsks()
    {
        QFETCH(QString, answer);
        QFETCH(int, saves);
        QFETCH(bool, saveFails);
        QFETCH(bool, quitsAtTheAnswer);
        QFETCH(bool, quitsWhenSaved);
        ViewsFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        // An archive without entries: the end of its directory alone.
        const QByteArray emptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        f.service.route("GET", "/v1/notebooks/a/bundle",
            FakeResponse::held(saveFails ? FakeResponse::json(500, R"({"detail":"falhou"})")
                                         : FakeResponse::text(200, emptyZip, "application/zip")));
        QTemporaryDir disk;
        QStringList packages;
        for (int i = 1; i <= saves; ++i) {
            const QString folder = disk.filePath(QString::number(i));
            QVERIFY(QDir().mkpath(folder));
            packages.append(folder + u"/Caderno.zozodadi"_s);
            f.panels.saveAnswers.append(packages.constLast());
        }
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto restore = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });
        // Runs `step` from inside the application's event loop and the loop
        // on until the program quits or, failing that, until `settled`
        // holds: whether it quit.
        const auto quitsOn = [](const std::function<void()>& step, const std::function<bool()>& settled) {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (settled())
                    QCoreApplication::exit(7);
            });
            QTimer::singleShot(0, &poll, [&] {
                step();
                poll.start(50);
            });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(9); });
            guard.start(20000);
            const int ended = QCoreApplication::exec();
            return ended == 9 ? std::optional<bool>() : std::optional(ended != 7);
        };

        for (int i = 1; i <= saves; ++i) {
            window.menus()->saveNotebookAs()->trigger();
            QTRY_COMPARE(f.service.heldCount(), i);
        }
        QCOMPARE(model.savesUnderWay(), saves);
        window.close();
        QTRY_VERIFY(madeAndShown(window.quitAlert()));
        QVERIFY(window.isVisible());
        QMessageBox* question = window.quitAlert();
        QCOMPARE(question->text(), MainWindow::quitQuestion);
        QCOMPARE(question->informativeText(), MainWindow::quitExplanation);
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : question->buttons()) {
            if (button->text() == answer)
                chosen = button;
        }
        QVERIFY(chosen);
        QCOMPARE(quitsOn([chosen] { chosen->click(); }, [&window] { return !window.quitAlert(); }),
            std::optional(quitsAtTheAnswer));
        QCOMPARE(window.isVisible(), !quitsAtTheAnswer);
        if (quitsAtTheAnswer)
            return;

        // One save after the other ends; only the last may end the program.
        for (int left = saves - 1; left >= 0; --left) {
            const bool quits = quitsWhenSaved && left == 0;
            QCOMPARE(quitsOn([&f] { f.service.releaseFirstHeld(); },
                         [&model, left] { return model.savesUnderWay() == left; }),
                std::optional(quits));
            QCOMPARE(window.isVisible(), !quits);
        }
        for (const QString& package : packages)
            QCOMPARE(QFileInfo::exists(package), !saveFails);
        if (saveFails)
            QVERIFY(model.fileMessage() && model.fileMessage()->contains(u"falhou"_s));
    }

    void closingTheWindowQuits()
    {
        ViewsFixture f;
        f.make();
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        MainWindow window(f.environment(), updater);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Another window stays open (the settings, say), and Qt's own quit
        // on the last window is off: the loop ends only because the main
        // window asked it to. The guard ends a loop that would run on.
        QWidget settings;
        settings.show();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto restore = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        QTimer::singleShot(0, &window, &QWidget::close);
        QCoreApplication::exec();
        QVERIFY(!timedOut);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(AppMenusTest)
#include "AppMenusTest.moc"
