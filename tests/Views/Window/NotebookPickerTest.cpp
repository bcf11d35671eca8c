// The notebook picker at every count: a handful, hundreds, a million. Its
// menu stays one column within the screen, costs as much to open at a
// million notebooks as at two hundred, and every notebook and command in it
// is reached by the keys and by the mouse. The screen is the run's (two
// runs: a large one and a small one).

#include "Testing/FakeServiceThread.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookMenu.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Styles/MenuLook.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

using namespace MainWindowFixture;
using namespace Zozodadi;

namespace {

constexpr qsizetype million = 1'000'000;

// A main window whose model lists `count` notebooks, the first selected.
struct Picker : Window {
    explicit Picker(qsizetype count)
    {
        const QByteArray list = listOfNotebooks(count);
        [&] { QVERIFY2(list.size() < AnswerLimits::list, qPrintable(QString::number(list.size()))); }();
        routeCheck({});
        service.route("GET", "/v1/notebooks", FakeResponse::json(200, list));
        // Whatever the open notebook asks for is empty.
        service.setFallback([](const Zozodadi::Testing::RecordedRequest&) { return FakeResponse::json(200, "[]"); });
        make();
        Zozodadi::Testing::runTask(model->refresh(), 120000);
        settle();
        show();
    }

    // Opens the menu with a click on the plate; how long that took, in
    // milliseconds of this thread's own work.
    NotebookMenu* open(qint64* took = nullptr)
    {
        const qint64 before = StallWatch::threadMs();
        click(root->picker());
        QMenu* shown = openMenu();
        if (took)
            *took = StallWatch::threadMs() - before;
        return qobject_cast<NotebookMenu*>(shown);
    }
};

QStringList textsOf(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

// The commands that follow the notebooks while connected with one selected.
const QStringList commands { u"-"_s, u"Novo caderno…"_s, u"Abrir caderno…"_s, u"Salvar caderno…"_s,
    u"Apagar caderno…"_s };

void key(QMenu* menu, Qt::Key pressed)
{
    QTest::keyClick(menu, pressed);
}

// The text of the entry the keys are on.
QString current(const QMenu* menu)
{
    return menu->activeAction() ? menu->activeAction()->text() : QString();
}

} // namespace

class NotebookPickerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QByteArray m_audio;

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpWindowTests(m_media, m_audio)); }

    // A menu of every notebook and every command, one column within the
    // screen whatever the count; a long list shows as many rows as fit and
    // scrolls. At a million notebooks the menu makes no more than it shows,
    // and opens as fast as at two hundred.
    void oneColumnWithinTheScreen_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("two") << qsizetype(2);
        QTest::newRow("two hundred") << qsizetype(200);
        QTest::newRow("a million") << million;
    }
    void oneColumnWithinTheScreen()
    {
        QFETCH(qsizetype, count);
        Picker w(count);
        QCOMPARE(w.model->notebooks().size(), count);
        qint64 took = 0;
        NotebookMenu* menu = w.open(&took);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QRect screen = menu->screen()->availableGeometry();
        QVERIFY2(screen.contains(menu->geometry()),
            qPrintable(u"%1,%2 %3x%4"_s.arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height())));
        const QList<QAction*> entries = menu->actions();
        for (QAction* entry : entries)
            QCOMPARE(menu->actionGeometry(entry).left(), menu->actionGeometry(entries.first()).left());
        QCOMPARE(textsOf(entries).mid(menu->rows().size()), commands);
        QCOMPARE(textsOf(entries).first(), listedTitle(0));
        QVERIFY(menu->rows().constFirst()->isIconVisibleInMenu());
        const qsizetype shown = menu->rows().size();
        if (count * MenuLook::rowHeight < screen.height() / 2) {
            QCOMPARE(shown, count);
            QVERIFY(!menu->scrollBar());
        } else {
            // Only what fits, and the rest by scrolling.
            QVERIFY2(shown < count && shown * MenuLook::rowHeight <= screen.height(), qPrintable(QString::number(shown)));
            QVERIFY(menu->scrollBar() && menu->scrollBar()->isVisible());
            QCOMPARE(menu->scrollBar()->maximum(), count - shown);
            QVERIFY(menu->scrollBar()->geometry().right() < menu->width());
            QVERIFY(menu->scrollBar()->geometry().left() > menu->actionGeometry(entries.first()).right()
                    - 2 * MenuLook::rowHeight);
        }
        if (count == million) {
            // Scrolled, with the selected notebook out of view: the rows'
            // texts stand where they stood.
            menu->scrollTo(count / 2);
            ReviewGrab::grab(menu, u"main-window-picker-menu-million"_s);
        }
        menu->close();
        // What an opening costs once the menu's look is in place: the
        // least of a few, the first one's work of the look left out.
        for (int again = 0; again < 3; ++again) {
            qint64 once = 0;
            QTRY_VERIFY(!QApplication::activePopupWidget());
            NotebookMenu* reopened = w.open(&once);
            QVERIFY(reopened);
            QTRY_VERIFY(reopened->isVisible());
            QCOMPARE(reopened->rows().size(), shown);
            reopened->close();
            took = std::min(took, once);
        }
        qInfo("%lld notebooks: %lld rows, opened in %lld ms", qlonglong(count), qlonglong(shown), took);
        QVERIFY_FIGURE(took <= 50 * sanitizedSlowdown, qPrintable(QString::number(took)));
    }

    // A list the service sends past its cap is not taken: the notebooks
    // shown are the ones kept from before, and the menu says why, first
    // among its commands; those that need the service are greyed out, the
    // notebooks can still be chosen.
    void aListPastItsCapIsSaidInTheMenu()
    {
        Picker w(200);
        w.service.route("GET", "/v1/notebooks",
            FakeResponse::endless(200, QByteArray(64 * 1024, ' '), AnswerLimits::list + 1));
        Zozodadi::Testing::runTask(w.model->refresh(), 120000);
        QCOMPARE(w.model->notebooks().size(), 200);
        const QString why
            = u"Não foi possível ler a lista de cadernos. O serviço enviou uma resposta grande demais para ser lida."_s;
        QCOMPARE(w.model->connection(), ConnectionState::failed(why));

        NotebookMenu* menu = w.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction*> after = menu->actions().mid(menu->rows().size());
        QCOMPARE(after.size(), commands.size() + 1);
        QVERIFY(after.at(0)->isSeparator());
        QVERIFY(!after.at(1)->isEnabled());
        QCOMPARE(after.at(1)->toolTip(), why);
        QVERIFY2(why.startsWith(after.at(1)->text().chopped(1)), qPrintable(after.at(1)->text()));
        QCOMPARE(textsOf(after.mid(2)), commands.mid(1));
        for (const QAction* command : after.mid(2))
            QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
        QVERIFY(menu->rows().constFirst()->isEnabled());
        menu->close();
    }

    // From the keys: Down and Up past the rows scroll by one, Page Down and
    // Page Up by a window (no further than the list's ends), Home and End go
    // to the ends of the list; Down
    // from the last notebook reaches the commands, Up from the first goes
    // round to the last command; Return chooses.
    void everyEntryByTheKeys()
    {
        Picker w(million);
        NotebookMenu* menu = w.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const qsizetype shown = menu->rows().size();
        key(menu, Qt::Key_Down);
        QCOMPARE(current(menu), listedTitle(0));
        for (qsizetype i = 1; i < shown; ++i)
            key(menu, Qt::Key_Down);
        QCOMPARE(current(menu), listedTitle(shown - 1));
        QCOMPARE(menu->firstShown(), 0);
        key(menu, Qt::Key_Down);
        QCOMPARE(current(menu), listedTitle(shown));
        QCOMPARE(menu->firstShown(), 1);
        QCOMPARE(menu->activeAction(), menu->rows().constLast());
        key(menu, Qt::Key_PageDown);
        QCOMPARE(current(menu), listedTitle(2 * shown));
        key(menu, Qt::Key_PageUp);
        QCOMPARE(current(menu), listedTitle(shown));

        key(menu, Qt::Key_End);
        QCOMPARE(current(menu), listedTitle(million - 1));
        QCOMPARE(menu->firstShown(), million - shown);
        QCOMPARE(menu->scrollBar()->value(), menu->scrollBar()->maximum());
        key(menu, Qt::Key_Down);
        QCOMPARE(current(menu), u"Novo caderno…"_s);
        key(menu, Qt::Key_Up);
        QCOMPARE(current(menu), listedTitle(million - 1));
        // A window's move past either end stops at that end's notebook.
        key(menu, Qt::Key_Up);
        key(menu, Qt::Key_PageDown);
        QCOMPARE(current(menu), listedTitle(million - 1));
        QCOMPARE(menu->firstShown(), million - shown);
        key(menu, Qt::Key_Home);
        key(menu, Qt::Key_Down);
        key(menu, Qt::Key_PageUp);
        QCOMPARE(current(menu), listedTitle(0));
        QCOMPARE(menu->firstShown(), 0);
        key(menu, Qt::Key_End);

        key(menu, Qt::Key_Home);
        QCOMPARE(current(menu), listedTitle(0));
        QCOMPARE(menu->firstShown(), 0);
        key(menu, Qt::Key_Up);
        QCOMPARE(current(menu), u"Apagar caderno…"_s);
        key(menu, Qt::Key_Up);
        key(menu, Qt::Key_Up);
        QCOMPARE(current(menu), u"Abrir caderno…"_s);
        key(menu, Qt::Key_Return);
        QTRY_COMPARE(w.panels.opensShown.size(), 1);

        // A notebook far down the list, chosen by the keys.
        menu = w.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        key(menu, Qt::Key_End);
        key(menu, Qt::Key_Up);
        key(menu, Qt::Key_Return);
        QTRY_COMPARE(w.model->selectedNotebookID(), std::optional(listedID(million - 2)));
        QCOMPARE(w.root->picker()->titleText(), listedTitle(million - 2));
    }

    // From the mouse: the wheel scrolls the rows, as does the scroll bar
    // beside them, and a click on a row chooses the notebook it shows; the
    // commands are always there to click.
    void everyEntryByTheMouse()
    {
        Picker w(million);
        NotebookMenu* menu = w.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const qsizetype shown = menu->rows().size();
        const QPoint middle = menu->actionGeometry(menu->rows().at(shown / 2)).center();
        QWheelEvent down(middle, menu->mapToGlobal(middle), {}, QPoint(0, -2 * QWheelEvent::DefaultDeltasPerStep),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &down);
        QCOMPARE(menu->firstShown(), 2 * QApplication::wheelScrollLines());
        QCOMPARE(menu->rows().constFirst()->text(), listedTitle(menu->firstShown()));

        // A click on the bar below its handle goes a window on; dragging the
        // handle to the bottom, to the end.
        QScrollBar* bar = menu->scrollBar();
        const qsizetype before = menu->firstShown();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
        QTRY_VERIFY(menu->firstShown() > before);
        bar->setValue(bar->maximum());
        QCOMPARE(menu->firstShown(), million - shown);
        QCOMPARE(menu->rows().constLast()->text(), listedTitle(million - 1));

        QAction* row = menu->rows().at(shown - 3);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(row).center());
        QTRY_COMPARE(w.model->selectedNotebookID(), std::optional(listedID(million - 3)));

        // And a command, at the bottom of the menu.
        menu = w.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(choose(menu, u"Abrir caderno…"_s));
        QTRY_COMPARE(w.panels.opensShown.size(), 1);
    }

    // A list of a million notebooks arrives without holding the window: its
    // reading, the views that follow it and its local copy stay off the GUI
    // thread or take a moment there. The window is connected first with a
    // list of one, so that what is timed is the long list's arrival alone,
    // not the window's first turn to the connected state (as long at any
    // count). The service sends from a thread of its own, so that the figure
    // is the program's alone.
    void aLongListArrivesWithoutAStall()
    {
        const QByteArray list = listOfNotebooks(million);
        Zozodadi::Testing::FakeServiceThread served;
        served.on([&](Zozodadi::Testing::FakeService& service) { routeLongListLater(service, list); });
        Window w;
        w.stored.settings->setValue(u"serviceURL"_s, served.url().toString());
        w.make();
        w.show();
        Zozodadi::Testing::runTask(w.model->refresh(), 120000);
        settle();
        QCOMPARE(w.model->notebooks().size(), 1);
        // Until the list is taken in and the views have followed it; what
        // the window does next (the open notebook's own lists) is not the
        // list's.
        StallWatch stalls;
        Zozodadi::Testing::runTask(w.model->refresh(), 120000);
        QCoreApplication::processEvents();
        const qint64 longest = stalls.longest();
        settle();
        QCOMPARE(w.model->notebooks().size(), million);
        QCOMPARE(w.root->picker()->titleText(), listedTitle(0));
        // The local copy is written, whole, off the thread.
        const LocalArchive account = w.account(served.url().toString(), token);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(account.directory() + u"/notebooks.json"_s).size() > 100'000'000, true,
            60000);
        QCOMPARE(account.loadNotebooks().size(), million);
        qInfo("the event loop stood still for %lld ms at most", longest);
        QVERIFY_FIGURE(longest <= 50 * sanitizedSlowdown, qPrintable(QString::number(longest)));
    }
};

QTEST_MAIN(NotebookPickerTest)
#include "NotebookPickerTest.moc"
