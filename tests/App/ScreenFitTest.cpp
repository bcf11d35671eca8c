// Every window of the application on the screen it opens on, as the
// application makes and keeps them. Registered for several screens
// (tests/App/CMakeLists.txt): the offscreen platform's own 800 x 800, and
// virtual screens of 1024 x 768, 1280 x 720 and 1024 x 600, the first two
// also at double density.

#include "App/AboutWindow.h"
#include "App/AppMenus.h"
#include "App/MainWindow.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Look/BundledFonts.h"
#include "Look/ReporterLayout.h"
#include "Models/ZozodadiEvent.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Window/RootView.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace DazizivUpdater;

using namespace ViewFixture;
using Zozodadi::AboutWindow;
using Zozodadi::MissionLogWindow;
using Zozodadi::RootView;
using Zozodadi::SettingsView;

namespace {

QString toText(const QRect& rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString screenName()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    return u"%1x%2"_s.arg(size.width()).arg(size.height());
}

// Why `window` does not lie wholly within the screen's available area, its
// frame (the title bar) included; empty when it does.
QString outside(const QWidget* window)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (area.contains(frame) && window->geometry().top() > frame.top())
        return {};
    return u"%1: %2 (frame %3) outside %4"_s.arg(
        window->windowTitle(), toText(window->geometry()), toText(frame), toText(area));
}

// What the settings hold scrolls where the screen is too short for all of
// it, and only there; empty when it does.
QString settingsScroll(const SettingsView* settings)
{
    auto* scroll = settings->findChild<QScrollArea*>();
    if (!scroll)
        return u"no scroll area"_s;
    const int whole = scroll->widget()->heightForWidth(scroll->widget()->width());
    const int room = Zozodadi::WindowFit::room(settings);
    const bool tooShort = whole > room;
    const int shown = scroll->viewport()->height();
    if (scroll->verticalScrollBar()->isVisible() != tooShort || shown != (tooShort ? room : whole))
        return u"%1 of %2 shown in %3, scroll bar %4"_s.arg(shown).arg(whole).arg(room).arg(
            scroll->verticalScrollBar()->isVisible() ? u"shown"_s : u"hidden"_s);
    return {};
}

// The content's rectangle of each window as it is first shown: where the
// application put it before anything moved it (the window's keeper and the
// window manager come after). Installed on the application after its own
// watchers, so that it is asked first.
class PlacedAtShow : public QObject {
public:
    QHash<const QObject*, QRect> placed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !placed.contains(widget))
                placed.insert(widget, widget->geometry());
        }
        return false;
    }
};

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // As the application does before its first window.
        Zozodadi::WindowFit::keepEveryWindow();
        qInfo().noquote() << u"screen"_s << screenName() << u"at"_s << ReviewGrab::screenRatio();
    }

    // The main window, the settings before and after connecting (they grow
    // then), the production form, the mission window and the about window:
    // each within the available area, the title bar too, whatever the
    // screen; the main window's face whole at 3:2, drawn smaller where the
    // screen is smaller than the face's minimum.
    void everyWindowFits()
    {
        ViewsFixture f;
        f.account().saveNotebooks({ notebook(u"a"_s) });
        f.make();
        // The service answers once the settings ask it to.
        f.routeCheck({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        f.windows.registerWindow(
            MainWindow::windowID, [&] { return new MainWindow(f.environment(), updater); });
        SettingsView::declare(f.environment(), *f.tokens, f.telemetry, updater);
        MissionLogWindow::declare(f.environment());
        const QString screen = screenName();

        auto* window = qobject_cast<MainWindow*>(f.windows.open(MainWindow::windowID));
        QVERIFY(window);
        const auto closeMain = qScopeGuard([window] { delete window; });
        QVERIFY(holdsTheKeyboard(window));
        const QRect area = window->screen()->availableGeometry();
        QWidget* face = window->content();
        const auto threeByTwo = [face] { return std::abs(face->width() - 1.5 * face->height()) <= 1; };
        QTRY_VERIFY2_WITH_TIMEOUT(outside(window).isEmpty() && threeByTwo(),
            qPrintable(outside(window) + u" face %1x%2"_s.arg(face->width()).arg(face->height())), 10000);
        const QSize minimum = Zozodadi::ReporterLayout::minimum.toSize();
        const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
            window->geometry().top() - window->frameGeometry().top(),
            window->frameGeometry().right() - window->geometry().right(),
            window->frameGeometry().bottom() - window->geometry().bottom());
        const QSize room = area.size().shrunkBy(frame) - QSize(0, window->height() - face->height());
        if (room.width() >= minimum.width() && room.height() >= minimum.height()) {
            QVERIFY(face->width() >= minimum.width());
        } else {
            // As large as the screen lets the face be: one side of the
            // content meets the area's edge.
            QVERIFY2(face->width() >= room.width() - 2 || face->height() >= room.height() - 2,
                qPrintable(u"face %1x%2 in %3x%4"_s.arg(face->width())
                               .arg(face->height())
                               .arg(room.width())
                               .arg(room.height())));
            QVERIFY(face->width() < minimum.width());
        }
        auto* root = qobject_cast<RootView*>(face);
        QVERIFY(root);
        // The face drawn at the content's scale (to the screen's pixel).
        const qreal width = Zozodadi::ReporterLayout::size.width();
        QVERIFY2(std::abs(root->scale() - face->width() / width) <= 1 / width,
            qPrintable(QString::number(root->scale())));
        ReviewGrab::grabOnScreen(window, u"screen-fit-main-"_s + screen);

        // The settings, as the menu opens them, before connecting.
        window->menus()->settings()->trigger();
        auto* settings = qobject_cast<SettingsView*>(f.windows.window(SettingsView::windowID));
        QVERIFY(settings);
        const auto closeSettings = qScopeGuard([settings] { delete settings; });
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(settings->footShown(), Zozodadi::SettingsRules::Foot::nothing);
        QTRY_VERIFY2(outside(settings).isEmpty() && settingsScroll(settings).isEmpty(),
            qPrintable(outside(settings) + settingsScroll(settings)));
        const int before = settings->frameGeometry().height();
        ReviewGrab::grabOnScreen(settings, u"screen-fit-settings-"_s + screen);
        // "Salvar e conectar" with the code kept: the connection's line and
        // the key section appear, and the window grows within the screen.
        QVERIFY(settings->connectButton()->isEnabled());
        QTest::mouseClick(settings->connectButton(), Qt::LeftButton);
        QTRY_COMPARE(settings->footShown(), Zozodadi::SettingsRules::Foot::keySection);
        // Done connecting: the window as it then stays.
        QTRY_COMPARE(settings->connectButton()->text(), u"Salvar e conectar"_s);
        QTRY_VERIFY2(settings->frameGeometry().height() > before
                || settings->frameGeometry().height() == area.height(),
            qPrintable(toText(settings->frameGeometry())));
        QTRY_VERIFY2(outside(settings).isEmpty() && settingsScroll(settings).isEmpty(),
            qPrintable(outside(settings) + settingsScroll(settings)));
        ReviewGrab::grabOnScreen(settings, u"screen-fit-settings-connected-"_s + screen);
        settings->close();

        // The production form, a sheet over the main window.
        QTRY_VERIFY(f.model->session());
        window->activateWindow();
        QVERIFY(holdsTheKeyboard(window));
        QTest::keyClick(root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(madeAndShown(root->newProductionSheet()));
        QWidget* sheet = root->newProductionSheet();
        QVERIFY(sheet);
        QTRY_VERIFY2(outside(sheet).isEmpty(), qPrintable(outside(sheet)));
        // Cut only where the screen is too short for it.
        QCOMPARE(sheet->height(),
            std::min(Zozodadi::NewProductionSheet::sheetSize.height(), area.height() - frame.top() - frame.bottom()));
        ReviewGrab::grabOnScreen(sheet, u"screen-fit-production-"_s + screen);
        // What the sheet holds scrolls, with a bar that says so, where it is
        // cut; the produce key at the foot comes into sight.
        auto* production = qobject_cast<Zozodadi::NewProductionSheet*>(sheet);
        QVERIFY(production);
        QTRY_VERIFY(production->inspector()->form());
        QScrollArea* inspector = production->inspector()->scrollArea();
        QScrollBar* bar = inspector->verticalScrollBar();
        const bool cut = inspector->widget()->height() > inspector->viewport()->height();
        QCOMPARE(bar->isVisible(), cut);
        QPushButton* produce = nullptr;
        for (QPushButton* key : production->findChildren<QPushButton*>()) {
            if (key->text().startsWith(u"Produzir "_s))
                produce = key;
        }
        QVERIFY(produce);
        const auto inSight = [inspector](const QWidget* part) {
            return inspector->viewport()->rect().contains(
                QRect(part->mapTo(inspector->viewport(), QPoint(0, 0)), part->size()));
        };
        bar->setValue(bar->maximum());
        QVERIFY2(inSight(produce), qPrintable(toText(QRect(produce->mapTo(inspector->viewport(), QPoint(0, 0)),
            produce->size()))));
        if (cut) {
            ReviewGrab::grabOnScreen(sheet, u"screen-fit-production-scrolled-"_s + screen);
            // A click on a format's key picks it; the focus does not go to
            // the whole form, which would then show the focus edge round it.
            const QList<Zozodadi::FormatTile*> tiles = production->inspector()->tiles();
            bar->setValue(0);
            production->closeButton()->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(tiles[1], Qt::LeftButton);
            QVERIFY(tiles[1]->isLit());
            QVERIFY(QApplication::focusWidget() != inspector);
            // Left from its foot, and opened again: it starts at its top.
            bar->setValue(bar->maximum());
            QTest::keyClick(production, Qt::Key_Escape);
        }
        sheet->close();
        QTRY_VERIFY(!root->newProductionSheet());
        if (cut) {
            window->activateWindow();
            QVERIFY(holdsTheKeyboard(window));
            QTest::keyClick(root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(madeAndShown(root->newProductionSheet()));
            auto* again = root->newProductionSheet();
            QTRY_VERIFY(again->inspector()->form());
            QCOMPARE(again->inspector()->scrollArea()->verticalScrollBar()->value(), 0);
            again->close();
            QTRY_VERIFY(!root->newProductionSheet());
        }

        // The mission window, cut to the screen where it is taller (the
        // 1024 x 600 one), and the about window: each made to fit before it
        // is first shown, not only brought in once it is.
        PlacedAtShow atShow;
        qApp->installEventFilter(&atShow);
        for (const QString& id : { MissionLogWindow::windowID, AboutWindow::windowID }) {
            window->activateWindow();
            QVERIFY(holdsTheKeyboard(window));
            QWidget* opened = f.windows.open(id);
            QVERIFY(opened);
            const auto close = qScopeGuard([opened] { delete opened; });
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            QVERIFY(atShow.placed.contains(opened));
            // Until a window is on the screen its position is that of its
            // frame, whose size is the main window's frame's.
            const QRect first = atShow.placed.take(opened);
            const QRect framed(first.topLeft(), first.size().grownBy(frame));
            QVERIFY2(area.contains(framed),
                qPrintable(u"%1 first shown at %2 in %3"_s.arg(id, toText(framed), toText(area))));
            QTRY_VERIFY2(outside(opened).isEmpty(), qPrintable(outside(opened)));
            if (id == MissionLogWindow::windowID)
                QCOMPARE(opened->height(),
                    std::min(MissionLogWindow::defaultSize.height(), area.height() - frame.top() - frame.bottom()));
            ReviewGrab::grabOnScreen(opened, u"screen-fit-"_s + id + u'-' + screen);
        }
    }
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
