#include "App/AppMenus.h"

#include "App/MainWindow.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>

using namespace ViewFixture;

// The menu commands of the main window, and the window itself.
class AppMenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCommands()
    {
        ViewsFixture f;
        f.make();
        AppUpdater updater(u"zozodadi"_s);
        MainWindow window(f.environment(), updater);
        QCOMPARE(window.windowTitle(), u"Zozodadi"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.content()->size(), MainWindow::defaultSize);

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
        AppUpdater updater(u"zozodadi"_s);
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

    // The window starts with the focus on the notebook picker, where the
    // face's keyboard order begins, though the face was made before the
    // window took it in; Space there opens the picker, not the settings.
    void startsOnThePicker()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s);
        MainWindow window(f.environment(), updater);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* root = qobject_cast<RootView*>(window.content());
        QVERIFY(root);
        QTRY_COMPARE(QApplication::focusWidget(), root->picker());
        QTest::keyClick(root->picker(), Qt::Key_Space);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
        QVERIFY(!f.windows.window(u"ajustes"_s));
    }

    void closingTheWindowQuits()
    {
        ViewsFixture f;
        f.make();
        AppUpdater updater(u"zozodadi"_s);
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
