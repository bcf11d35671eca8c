// Every window and dialog of the application on a desktop as a user has one:
// a real window manager (openbox) frames and places them on an X screen
// with a panel that takes a strip of it. Each window's frame, title bar and
// borders included, is read back from the display from the moment the
// window shows until it holds still: every place it took lies within the
// work area the window manager leaves, and the sheets and alerts are centred
// over the window they belong to. Registered for several screens
// (tests/App/CMakeLists.txt); the screen is the test's own (RealDesktop).

#include "App/AboutWindow.h"
#include "App/AppMenus.h"
#include "App/MainWindow.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Look/BundledFonts.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/RealDesktop.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/DialogFilePanels.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace DazizivUpdater;

using namespace ViewFixture;
using Zozodadi::AboutWindow;
using Zozodadi::MissionLogWindow;
using Zozodadi::RootView;
using Zozodadi::SettingsView;
using Zozodadi::Testing::RealDesktop;

namespace {

// How long a window may take to show and come to rest on a loaded machine,
// and how long it must then hold still to be taken as at rest (the main
// window fits its face once its size has settled for a quarter second).
constexpr int showLimitMs = 30000;
constexpr int stillMs = 1200;

QString toText(const QRect& rect)
{
    return u"(%1,%2 %3x%4)"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where a window stood on the display, read from the window system, from the
// moment it was first on the screen until it held still.
struct Shown {
    QString name;
    QList<QRect> frames;
    // For each place, what stood around it: told with a place outside the
    // work area, so that a window seen there once says how it got there.
    QStringList circumstances;
    QString failure;

    QRect last() const { return frames.isEmpty() ? QRect() : frames.last(); }
};

// What the display and the application held of `window` at a place just
// read: since when it was shown, whether the window manager had taken it
// into a frame of its own yet and said the frame's extents, where the
// client stood in its parent, and where the application took its content to
// be.
QString circumstancesOf(QWidget* window, qint64 sinceShownMs)
{
    RealDesktop& desktop = *RealDesktop::current();
    xcb_connection_t* connection = desktop.connection();
    const auto client = xcb_window_t(window->winId());
    const auto tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, client), nullptr), &std::free);
    const auto geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr), &std::free);
    const QString framed = !tree ? u"gone"_s : tree->parent == tree->root ? u"not yet framed"_s : u"framed"_s;
    const QString inParent = geometry ? toText(QRect(geometry->x, geometry->y, geometry->width, geometry->height))
                                      : u"unknown"_s;
    const int scale = desktop.screen().scale;
    const QRect content(window->geometry().topLeft() * scale, window->geometry().size() * scale);
    return u"%1 ms after showing, %2, extents %3, client at %4 in its parent, content taken to be at %5"_s
        .arg(sinceShownMs)
        .arg(framed, desktop.frameExtents(client) ? u"told"_s : u"not told"_s, inParent, toText(content));
}

Shown follow(const QString& name, QWidget* window)
{
    RealDesktop& desktop = *RealDesktop::current();
    Shown shown { name, {}, {}, {} };
    QElapsedTimer total;
    total.start();
    QElapsedTimer still;
    QElapsedTimer sinceShown;
    while (total.elapsed() < showLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!window->isVisible()) {
            QThread::msleep(2);
            continue;
        }
        if (!sinceShown.isValid())
            sinceShown.start();
        const std::optional<QRect> frame = desktop.frameOf(xcb_window_t(window->winId()));
        if (frame && (shown.frames.isEmpty() || shown.frames.last() != *frame)) {
            shown.frames << *frame;
            shown.circumstances << circumstancesOf(window, sinceShown.elapsed());
            still.start();
        }
        // At rest once framed (the window manager told the frame's extents)
        // and held still since.
        if (!shown.frames.isEmpty() && desktop.frameExtents(xcb_window_t(window->winId())) && still.elapsed() > stillMs) {
            QStringList places;
            for (const QRect& place : shown.frames)
                places << toText(place);
            qInfo().noquote() << name << u"framed at"_s << places.join(u" then "_s);
            return shown;
        }
        QThread::msleep(2);
    }
    shown.failure = name + (shown.frames.isEmpty() ? u" never showed"_s : u" never came to rest"_s);
    return shown;
}

// Why `shown` did not lie wholly within the work area at every place it took;
// empty when it did.
QString outside(const Shown& shown)
{
    if (!shown.failure.isEmpty())
        return shown.failure;
    const QRect area = RealDesktop::current()->workArea();
    QStringList places;
    for (qsizetype i = 0; i < shown.frames.size(); ++i) {
        if (!area.contains(shown.frames[i]))
            places << u"%1 (%2)"_s.arg(toText(shown.frames[i]), shown.circumstances.value(i));
    }
    if (places.isEmpty())
        return {};
    return u"%1: frame outside the work area %2 (%3 places, those outside: %4)"_s.arg(shown.name, toText(area))
        .arg(shown.frames.size())
        .arg(places.join(u"; "_s));
}

// Why `shown` at rest is not centred over `over` (a frame read from the
// display) within `slack` pixels, as far as the work area lets it be: a
// frame that centred would pass an edge of the work area lies along it.
// Empty when it is.
QString notCentred(const Shown& shown, const QRect& over)
{
    const QRect area = RealDesktop::current()->workArea();
    const QRect frame = shown.last();
    QRect wanted(QPoint(0, 0), frame.size());
    wanted.moveCenter(over.center());
    wanted.moveRight(std::min(wanted.right(), area.right()));
    wanted.moveBottom(std::min(wanted.bottom(), area.bottom()));
    wanted.moveLeft(std::max(wanted.left(), area.left()));
    wanted.moveTop(std::max(wanted.top(), area.top()));
    const int slack = 2 * RealDesktop::current()->screen().scale;
    if (std::abs(frame.x() - wanted.x()) <= slack && std::abs(frame.y() - wanted.y()) <= slack)
        return {};
    return u"%1: frame %2 not centred over %3 (at %4)"_s.arg(shown.name, toText(frame), toText(over), toText(wanted));
}

// Writes what the screen shows for review, as `what` on this screen.
void writeScreen(const QString& what)
{
    RealDesktop& desktop = *RealDesktop::current();
    desktop.screenshot().save(
        ReviewGrab::folder() + u"/window-frames-screen-%1-%2.png"_s.arg(desktop.screen().name(), what));
}

// The frame of a window at rest, as the display has it.
QRect frameOf(QWidget* window)
{
    return RealDesktop::current()->frameOf(xcb_window_t(window->winId())).value_or(QRect());
}

// Where `part` of the shown `window` lies on the display: the window's
// content where the display has it, and the part where the window's layout
// put it in the content.
QRect onDisplay(QWidget* window, const QWidget* part)
{
    RealDesktop& desktop = *RealDesktop::current();
    xcb_connection_t* connection = desktop.connection();
    const auto client = xcb_window_t(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto at = std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)>(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, client, root, 0, 0), nullptr),
        &std::free);
    if (!at)
        return {};
    const int scale = desktop.screen().scale;
    return { QPoint(at->dst_x, at->dst_y) + part->mapTo(window, QPoint(0, 0)) * scale, part->size() * scale };
}

// How many pixels of `colour` run from `from` in steps of `step` on `image`.
int runOf(const QImage& image, QPoint from, QPoint step, const QColor& colour)
{
    int run = 0;
    for (QPoint at = from; image.rect().contains(at) && image.pixelColor(at) == colour; at += step)
        ++run;
    return run;
}

template <class T> T* shownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Triggers the notebook picker's command `text`, as a click on it in the
// picker's menu does.
bool pickerCommand(RootView* root, const QString& text)
{
    QTest::mouseClick(root->picker(), Qt::LeftButton);
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 10000))
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == text && action->isEnabled()) {
            menu->close();
            action->trigger();
            return true;
        }
    }
    menu->close();
    return false;
}

} // namespace

class WindowFramesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(RealDesktop::current());
        BundledFonts::registerFonts();
        Zozodadi::WindowFit::keepEveryWindow();
        // Qt reads the work area the window manager leaves (the panel's
        // strip taken out).
        RealDesktop& desktop = *RealDesktop::current();
        const int scale = desktop.screen().scale;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(QRect(available.topLeft() * scale, available.size() * scale), desktop.workArea());
        qInfo().noquote() << u"screen"_s << desktop.screen().name() << u"work area"_s << toText(desktop.workArea());
    }

    void everyWindowWhole()
    {
        ViewsFixture f;
        f.account().saveNotebooks({ notebook(u"a"_s) });
        f.make();
        // The service answers once the settings ask it to.
        f.routeCheck({ notebook(u"a"_s) }, { voice(u"v1"_s, u"Ana"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        f.windows.registerWindow(
            MainWindow::windowID, [&] { return new MainWindow(f.environment(), updater); });
        SettingsView::declare(f.environment(), *f.tokens, f.telemetry, updater);
        MissionLogWindow::declare(f.environment());
        QStringList failures;
        const auto check = [&failures](const QString& failure) {
            if (!failure.isEmpty()) {
                qWarning().noquote() << failure;
                failures << failure;
            }
        };
        // Follows `shown` from now until it is at rest: whole within the
        // work area all the while, and centred over `over`.
        const auto checkOver = [&check](const QString& name, QWidget* shown, const QRect& over) {
            const Shown followed = follow(name, shown);
            check(outside(followed));
            check(notCentred(followed, over));
        };

        // The main window, as the application opens it.
        auto* window = qobject_cast<MainWindow*>(f.windows.open(MainWindow::windowID));
        QVERIFY(window);
        const auto closeMain = qScopeGuard([window] { delete window; });
        const Shown main = follow(u"the main window"_s, window);
        check(outside(main));
        QVERIFY2(holdsTheKeyboard(window), qPrintable(failures.join(u'\n')));
        writeScreen(u"main"_s);
        auto* root = qobject_cast<RootView*>(window->content());
        QVERIFY(root);
        // What opens over the main window stands over its face.
        const auto face = [window, root] { return onDisplay(window, root->face()); };

        // The settings before connecting, then after (they grow).
        window->menus()->settings()->trigger();
        auto* settings = qobject_cast<SettingsView*>(f.windows.window(SettingsView::windowID));
        QVERIFY(settings);
        const auto closeSettings = qScopeGuard([settings] { delete settings; });
        check(outside(follow(u"Ajustes"_s, settings)));
        QVERIFY(settings->connectButton()->isEnabled());
        QTest::mouseClick(settings->connectButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(settings->connectButton()->text(), u"Salvar e conectar"_s, showLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.model->connection().isConnected(), showLimitMs);
        check(outside(follow(u"Ajustes, connected"_s, settings)));
        writeScreen(u"settings"_s);

        // The feedback sheet, over the settings.
        auto* feedbackButton = settings->findChild<QPushButton*>(u"feedbackButton"_s);
        QVERIFY2(feedbackButton && feedbackButton->isVisible(), "the settings offer no feedback");
        QTest::mouseClick(feedbackButton, Qt::LeftButton);
        QDialog* feedback = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (feedback = settings->findChild<QDialog*>()) && feedback->isVisible(), showLimitMs);
        checkOver(u"Feedback do beta"_s, feedback, frameOf(settings));
        feedback->close();
        settings->close();

        // The about and the mission windows, from the main window.
        for (const QString& id : { AboutWindow::windowID, MissionLogWindow::windowID }) {
            window->activateWindow();
            QVERIFY(holdsTheKeyboard(window));
            QWidget* opened = f.windows.open(id);
            QVERIFY(opened);
            checkOver(id, opened, face());
            delete opened;
        }

        // The production form, a sheet over the main window, and the voices
        // sheet over it.
        QTRY_VERIFY(f.model->session());
        window->activateWindow();
        QVERIFY(holdsTheKeyboard(window));
        QTest::keyClick(root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(root->newProductionSheet() && root->newProductionSheet()->isVisible());
        Zozodadi::NewProductionSheet* production = root->newProductionSheet();
        checkOver(u"Nova produção"_s, production, face());
        writeScreen(u"production"_s);
        QTRY_VERIFY(production->inspector()->form());
        Zozodadi::ProductionForm* form = production->inspector()->form();
        QAbstractButton* manage = nullptr;
        for (QWidget* stop : form->tabStops()) {
            if (auto* button = qobject_cast<QAbstractButton*>(stop); button && button->text() == u"Gerenciar"_s)
                manage = button;
        }
        QVERIFY(manage);
        QTest::mouseClick(manage, Qt::LeftButton);
        QTRY_VERIFY(form->voicesSheet() && form->voicesSheet()->isVisible());
        // Over the sheet it belongs to, which may stand off the face's
        // middle where the work area is shorter than it.
        checkOver(u"Vozes"_s, form->voicesSheet(), frameOf(production));
        writeScreen(u"voices"_s);
        form->voicesSheet()->close();
        production->close();
        QTRY_VERIFY(!root->newProductionSheet());

        // The picker's sheets: a new notebook, and the deletion's alert.
        for (const auto& [command, name] : { std::pair { u"Novo caderno…"_s, u"Novo caderno"_s },
                 std::pair { u"Apagar caderno…"_s, u"Apagar o caderno"_s } }) {
            window->activateWindow();
            QVERIFY(holdsTheKeyboard(window));
            QVERIFY(pickerCommand(root, command));
            QDialog* sheet = nullptr;
            QTRY_VERIFY((sheet = shownWindow<QDialog>()));
            checkOver(name, sheet, face());
            sheet->reject();
            QTRY_VERIFY(!shownWindow<QDialog>());
        }

        // An export's alert.
        Q_EMIT root->tools()->exportFailed(u"O disco está cheio."_s);
        QTRY_VERIFY(root->exportAlert() && root->exportAlert()->isVisible());
        checkOver(u"Não foi possível exportar"_s, root->exportAlert(), face());
        root->exportAlert()->close();

        // A file panel of the desktop's, over the main window.
        window->activateWindow();
        QVERIFY(holdsTheKeyboard(window));
        Zozodadi::DialogFilePanels panels(f.stored.settings);
        Shown panel;
        QTimer::singleShot(0, [&panel] {
            QFileDialog* dialog = nullptr;
            if (QTest::qWaitFor([&] { return (dialog = shownWindow<QFileDialog>()); }, showLimitMs)) {
                panel = follow(u"Abrir caderno (file panel)"_s, dialog);
                dialog->reject();
            } else {
                panel.failure = u"the file panel never showed"_s;
            }
        });
        panels.open({ .title = u"Abrir caderno"_s, .contentTypes = { u"studio.daziziv.zozodadi.caderno"_s } });
        check(outside(panel));
        check(notCentred(panel, face()));

        // Each told above as it was found: QtTest keeps only the end of a
        // long message.
        QVERIFY2(failures.isEmpty(),
            qPrintable(u"%1 windows not whole on the screen or not over their own: %2"_s.arg(failures.size())
                           .arg(failures.join(u"; "_s))));
    }

    // Maximised by the window manager, the main window shows its face in
    // the middle, the band of its surround as wide on one side as on the
    // other (read from the screen), and a sheet opens centred over the face.
    void maximisedTheFaceStandsInTheMiddle()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) }, { voice(u"v1"_s, u"Ana"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        f.windows.registerWindow(
            MainWindow::windowID, [&] { return new MainWindow(f.environment(), updater); });
        auto* window = qobject_cast<MainWindow*>(f.windows.open(MainWindow::windowID));
        QVERIFY(window);
        const auto closeMain = qScopeGuard([window] { delete window; });
        const QString opened = outside(follow(u"the main window"_s, window));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        auto* root = qobject_cast<RootView*>(window->content());
        QVERIFY(root);

        window->showMaximized();
        const Shown maximised = follow(u"the main window, maximised"_s, window);
        QVERIFY2(maximised.failure.isEmpty(), qPrintable(maximised.failure));
        QTRY_VERIFY(window->isMaximized());
        RealDesktop& desktop = *RealDesktop::current();
        const QRect area = desktop.workArea();
        QVERIFY2(maximised.last().width() >= area.width() - 2,
            qPrintable(u"not maximised: %1 in %2"_s.arg(toText(maximised.last()), toText(area))));
        // Drawn by now: the window holds still.
        QTest::qWait(100);
        const QRect content = onDisplay(window, root);
        const QRect face = onDisplay(window, root->face());
        const QImage screen = desktop.screenshot();
        writeScreen(u"maximised"_s);
        const QColor band = Zozodadi::RecorderFace::strip;
        const QPoint middle = face.center();
        const int left = runOf(screen, QPoint(content.left(), middle.y()), QPoint(1, 0), band);
        const int right = runOf(screen, QPoint(content.right(), middle.y()), QPoint(-1, 0), band);
        const int top = runOf(screen, QPoint(middle.x(), content.top()), QPoint(0, 1), band);
        const int bottom = runOf(screen, QPoint(middle.x(), content.bottom()), QPoint(0, -1), band);
        const QString bands = u"content %1, face %2; bands left %3, right %4, top %5, bottom %6"_s
                                  .arg(toText(content), toText(face))
                                  .arg(left)
                                  .arg(right)
                                  .arg(top)
                                  .arg(bottom);
        qInfo().noquote() << bands;
        const int slack = 2 * desktop.screen().scale;
        QVERIFY2(std::abs(left - right) <= slack && std::abs(top - bottom) <= slack, qPrintable(bands));
        // The face is what the bands leave: it meets the window's content
        // on one axis.
        QVERIFY2(left + right <= slack || top + bottom <= slack, qPrintable(bands));
        QVERIFY2(std::abs(face.center().x() - content.center().x()) <= slack, qPrintable(bands));

        // A sheet over it, as Ctrl+Shift+N opens it.
        window->activateWindow();
        QVERIFY(holdsTheKeyboard(window));
        QTest::keyClick(root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(root->newProductionSheet() && root->newProductionSheet()->isVisible());
        const Shown sheet = follow(u"Nova produção, maximised"_s, root->newProductionSheet());
        const QString failures = QStringList { outside(sheet), notCentred(sheet, onDisplay(window, root->face())) }
                                     .join(u' ')
                                     .trimmed();
        writeScreen(u"maximised-production"_s);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        root->newProductionSheet()->close();
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(WindowFramesTest)
#include "WindowFramesTest.moc"
