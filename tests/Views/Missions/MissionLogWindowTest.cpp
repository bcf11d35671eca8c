#include "Views/Missions/MissionLogWindow.h"

#include "Look/BundledFonts.h"
#include "Models/JobEventScript.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Missions/MissionLogList.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace ViewFixture;
using namespace JobEventScript;
using namespace PaneTesting;
using ReviewGrab::distance;

namespace {

const QByteArray missionsPath = "/v1/notebooks/nb-1/missions";
const QByteArray eventsPath = "/v1/jobs/job-1/events";
const QString notebookTitle = u"História do rádio no Brasil"_s;
const QString running = u"Missão em andamento"_s;
const QString last = u"Última missão"_s;

// A job's feed: each piece is sent as one write, `pauseMs` after the one
// before, and the feed closes after the last unless it is kept open; a
// connection that resumes it gets the events after its "Last-Event-ID".
FakeResponse feedOf(const QList<QList<JobEvent>>& pieces, int pauseMs, bool keepOpen = false)
{
    QList<QByteArray> chunks;
    for (const QList<JobEvent>& piece : pieces)
        chunks << feedText(piece);
    FakeResponse response = FakeResponse::eventStream(chunks, pauseMs);
    response.keepOpen = keepOpen;
    response.resumesFeed = true;
    return response;
}

MissionCreate request()
{
    MissionCreate mission;
    mission.format = u"palestra"_s;
    mission.voiceIds = { u"v-1"_s };
    mission.focus = u"O rádio nos anos 1930"_s;
    mission.minutes = 8;
    return mission;
}

// `count` steps started and completed in turn from seq `from` on, each
// naming who decided it.
QList<JobEvent> doneSteps(int count, qint64 from = 2)
{
    QList<JobEvent> events;
    for (int i = 0; i < count; ++i) {
        const QString action = u"a"_s + QString::number(i + 1);
        events << begins(from + 2 * i, action, u"coordenador"_s) << completes(from + 2 * i + 1, action);
    }
    return events;
}

// The model connected with two notebooks, the mission window declared, and
// a mission of the first notebook ready to start on `feed`.
struct Road : ViewsFixture {
    // The started mission, which returns once its run is over.
    std::optional<QCoro::Task<void>> mission;

    explicit Road(const FakeResponse& feed)
    {
        connected({ notebook(notebookID, notebookTitle), notebook(u"nb-2"_s) });
        service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        service.route("GET", eventsPath, feed);
        service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList<Production>()));
        MissionLogWindow::declare(environment());
    }
    ~Road()
    {
        // A run still going ends as its job does once its feed is resumed,
        // rather than being waited on for as long as a feed kept open lasts.
        service.route("GET", eventsPath, feedOf({ { ends(1'000'000'000) } }, 0));
        service.dropConnections();
        if (mission) {
            try {
                runTask(std::move(*mission));
            } catch (...) {
            }
        }
    }

    std::shared_ptr<NotebookSession> session() const { return model->session(); }
    void start() { mission.emplace(session()->startMission(request())); }
    void finish(int timeoutMs = 15000) { runTask(std::move(*std::exchange(mission, std::nullopt)), timeoutMs); }
    qsizetype received() const
    {
        const auto& run = model->session()->mission();
        return run ? run->events.size() : -1;
    }
    // The card on `paper` (shown), given the session's run as it changes,
    // as the views that hold it do.
    CompactMissionPanel* card(Paper& paper)
    {
        auto* panel = new CompactMissionPanel(environment(), &paper);
        panel->setGeometry(20, 20, 340, 300);
        QObject::connect(session().get(), &NotebookSession::missionChanged, panel,
            [this, panel] { panel->setRun(session()->mission()); });
        paper.show();
        return panel;
    }
    MissionLogWindow* window() const { return qobject_cast<MissionLogWindow*>(windows.window(u"missao"_s)); }
    MissionLogWindow* open() { return qobject_cast<MissionLogWindow*>(windows.open(u"missao"_s)); }
};

MissionLogList* listOf(QWidget* window)
{
    return window->findChild<MissionLogList*>();
}

QScrollBar* barOf(QWidget* window)
{
    return listOf(window)->verticalScrollBar();
}

// The header: the widget the accessibility tree names by the run's state.
QWidget* headerOf(QWidget* window)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->isVisible() && (child->accessibleName() == running || child->accessibleName() == last))
            return child;
    return nullptr;
}

QString headerState(QWidget* window)
{
    QWidget* header = headerOf(window);
    return header ? header->accessibleName() : QString();
}

bool showsEmptyState(QWidget* window)
{
    EmptyState* empty = window->findChild<EmptyState*>();
    return empty && empty->isVisible() && !listOf(window)->isVisible();
}

int missionWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<MissionLogWindow*>(widget) != nullptr;
    return count;
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class MissionLogWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // The card follows the session's run; "Ver tudo" opens the one mission
    // window, and again brings the same one forward. Rows come as events
    // arrive, each showing its event.
    void viewAllOpensTheOneWindow()
    {
        QList<QList<JobEvent>> pieces { { started(1) } };
        for (const JobEvent& event : doneSteps(3))
            pieces << QList { event };
        Road f(feedOf(pieces, 150, true));
        Paper paper(QSize(380, 400));
        CompactMissionPanel* panel = f.card(paper);
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QVERIFY(panel->isHidden());

        f.start();
        QTRY_VERIFY(panel->isVisible());
        QAbstractButton* viewAll = panel->findChild<QAbstractButton*>();
        QVERIFY(!f.window());
        QTest::mouseClick(viewAll, Qt::LeftButton, {}, viewAll->rect().center());
        MissionLogWindow* window = f.window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Missão"_s);
        QCOMPARE(window->size(), QSize(720, 640));
        QCOMPARE(missionWindows(), 1);

        // Each step's row comes with the event that makes it, and changes
        // where it stands with the event that completes it.
        MissionLogList* list = listOf(window);
        for (int step = 1; step <= 3; ++step) {
            QTRY_COMPARE(list->count(), step);
            QTRY_COMPARE(list->row(step - 1)->step().state, Step::State::done);
            QCOMPARE(list->row(step - 1)->step().title, summaryOf(2 * step + 1));
            QCOMPARE(list->row(step - 1)->step().decidedBy, std::optional(u"coordenador"_s));
        }
        QCOMPARE(headerState(window), running);

        window->hide();
        QTest::mouseClick(viewAll, Qt::LeftButton, {}, viewAll->rect().center());
        QCOMPARE(f.window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(missionWindows(), 1);
    }

    // While the run goes on the list glides to each new step; an update in
    // place leaves it where the user put it, and so does the step that
    // finishes the run. Each piece of the feed is sent once the test has
    // looked at the one before, however slowly a busy machine lets it.
    void followsTheNewestStep()
    {
        FakeResponse feed = feedOf({ { started(1) }, doneSteps(14), { begins(30, u"b"_s, u"revisor"_s) },
                                       { completes(31, u"b"_s) }, { begins(32, u"c"_s, u"revisor"_s) }, { ends(33) } },
            0);
        feed.holdAfterEveryPiece = true;
        Road f(feed);
        MissionLogWindow* window = f.open();
        window->resize(MissionLogWindow::smallestSize);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(showsEmptyState(window));
        QScrollBar* bar = barOf(window);
        MissionLogList* list = listOf(window);

        // Every value the list takes, and where it stands when each event
        // arrives (before the window takes it in).
        QList<int> values;
        // Values taken while the list glided: the glide lasts a fifth of a
        // second, and a busy machine may draw few of its frames.
        int glided = 0;
        QMap<qsizetype, QPair<int, int>> onArrival;
        // Gone before what the watches write to, whatever the test's end.
        QObject watching;
        connect(bar, &QScrollBar::valueChanged, &watching, [&](int value) {
            values << value;
            glided += list->isGliding();
        });
        connect(f.session().get(), &NotebookSession::missionChanged, &watching, [&] {
            onArrival.insert(f.received(), { bar->value(), bar->maximum() });
        });

        f.start();
        QTRY_COMPARE(f.received(), 1);
        QTRY_VERIFY(listOf(window)->isVisible());
        QCOMPARE(headerState(window), running);
        QCOMPARE(bar->value(), 0);

        // The first steps overflow the list; it glides to its end.
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(list->count(), 14);
        QVERIFY(bar->maximum() > 0);
        QTRY_VERIFY(!list->isGliding() && bar->value() == bar->maximum());

        // A new running step: to the end again, gliding there.
        values.clear();
        glided = 0;
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(list->count(), 15);
        QTRY_VERIFY(!list->isGliding() && bar->value() == bar->maximum());
        QVERIFY2(glided >= 1, qPrintable(QString::number(values.size())));
        QCOMPARE(headerOf(window)->accessibleDescription(), u"14 passos · agora: e30"_s);

        // The user scrolls up; the step completes in place: nothing moves.
        QWheelEvent wheel(QPointF(100, 100), window->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        const int scrolled = bar->value();
        QVERIFY(scrolled < bar->maximum());
        TimelineRow* row = list->row(14);
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(f.received(), 31);
        QTRY_COMPARE(list->row(14)->step().state, Step::State::done);
        QCOMPARE(list->row(14), row);
        QCOMPARE(headerOf(window)->accessibleDescription(), u"15 passos"_s);

        // The next step brings the list back to its end...
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_VERIFY(onArrival.contains(32));
        QCOMPARE(onArrival.value(32).first, scrolled);
        QTRY_COMPARE(list->count(), 16);
        QTRY_VERIFY(!list->isGliding() && bar->value() == bar->maximum());

        // ...and the finishing step leaves it there, though the list grew.
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_VERIFY(onArrival.contains(33));
        const auto [beforeEnd, endBefore] = onArrival.value(33);
        QCOMPARE(beforeEnd, endBefore);
        QTRY_COMPARE(list->count(), 17);
        QTRY_COMPARE(headerState(window), last);
        QTest::qWait(300);
        QCOMPARE(bar->value(), beforeEnd);
        QVERIFY(bar->maximum() > beforeEnd);
        QVERIFY(!window->findChild<Spinner*>()->isVisible());
    }

    // A feed that closes before the job completed or failed, and keeps
    // closing when resumed: the run ends with the session's error, which the
    // card and the window show under the last step; the header says it is
    // over, and the step that ran then is under way no more: no " · agora: "
    // in the header, no running dot in either list.
    void aCutStreamEndsTheRun()
    {
        Road f(feedOf({ QList { started(1) } + doneSteps(2) + QList { begins(6, u"vozes"_s) } }, 50));
        Paper paper(QSize(380, 400));
        CompactMissionPanel* panel = f.card(paper);
        MissionLogWindow* window = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        f.start();
        f.finish();
        const QString error = NotebookSession::missionEndedWithoutAnswer;
        QCOMPARE(f.session()->mission()->error, std::optional(error));

        QCOMPARE(panel->findChild<SectionLabel*>()->text(), last.toUpper());
        QTRY_COMPARE(headerState(window), last);
        // The step that ran last is no longer "agora", nor a step done.
        QCOMPARE(headerOf(window)->accessibleDescription(), u"2 passos"_s);
        QVERIFY(!window->findChild<Spinner*>()->isVisible());
        MissionLogList* list = listOf(window);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->row(2)->step().state, Step::State::interrupted);
        bool cardShowsIt = false;
        for (TimelineRow* row : panel->findChildren<TimelineRow*>())
            cardShowsIt = cardShowsIt || row->step().state == Step::State::interrupted;
        QVERIFY(cardShowsIt);
        for (TimelineRow* row : list->findChildren<TimelineRow*>() + panel->findChildren<TimelineRow*>()) {
            QVERIFY2(row->step().state != Step::State::running, qPrintable(row->step().title));
            for (QWidget* dot : row->findChildren<QWidget*>())
                QVERIFY2(dot->accessibleName() != TimelineRow::stateLabel(Step::State::running),
                    qPrintable(row->step().title));
        }
        QLabel* shown = nullptr;
        for (QLabel* label : list->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == error)
                shown = label;
        QVERIFY(shown);
        QCOMPARE(shown->y() - (list->row(2)->geometry().bottom() + 1), 8);
        QCOMPARE(shown->palette().color(QPalette::WindowText), Theme::failure);
        bool panelShows = false;
        for (QLabel* label : panel->findChildren<QLabel*>())
            panelShows = panelShows || (label->isVisible() && label->text() == error);
        QVERIFY(panelShows);
    }

    // Another notebook has no run: the empty state, and the replaced
    // session is let go. No notebook at all: the same.
    void anotherNotebookShowsTheEmptyState()
    {
        Road f(feedOf({ QList { started(1) } + doneSteps(2) + QList { ends(6) } }, 0));
        MissionLogWindow* window = f.open();
        QVERIFY(showsEmptyState(window));
        f.start();
        f.finish();
        QTRY_COMPARE(listOf(window)->count(), 3);
        QVERIFY(!showsEmptyState(window));
        QWidget* header = headerOf(window);
        QVERIFY(header);

        const std::weak_ptr<NotebookSession> replaced = f.session();
        f.model->setSelectedNotebookID(u"nb-2"_s);
        QTRY_VERIFY(showsEmptyState(window));
        QTRY_VERIFY(replaced.expired());

        f.model->setSelectedNotebookID(std::nullopt);
        QTRY_VERIFY(!f.session());
        QVERIFY(showsEmptyState(window));
    }

    // The window opened on a long run that is over shows its end at once.
    void opensAtTheEndOfALongRun()
    {
        Road f(feedOf({ QList { started(1) } + doneSteps(60) + QList { ends(200) } }, 0));
        f.start();
        f.finish();
        MissionLogWindow* window = f.open();
        MissionLogList* list = listOf(window);
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!list->isGliding());
        // The last row rests on the list's bottom padding.
        TimelineRow* lastRow = list->row(60);
        QVERIFY(lastRow);
        QCOMPARE(lastRow->geometry().bottom() + 1, list->viewport()->height() - 12);
    }

    // The window and a card follow a long run event by event, reading the
    // session's summary without keeping a share of its steps: the steps'
    // storage moves only when it grows, a few times over hundreds of steps,
    // not at every event after a view has looked.
    void followingALongRunCopiesNoEarlierStep()
    {
        QList<QList<JobEvent>> pieces { { started(1) } };
        for (const JobEvent& event : doneSteps(200))
            pieces << QList { event };
        Road f(feedOf(pieces, 1));
        MissionLogWindow* window = f.open();
        Paper paper(QSize(380, 340));
        auto* card = new CompactMissionPanel(f.environment(), &paper);
        card->setGeometry(20, 20, 340, 300);
        paper.show();
        f.start();
        QSet<const Step*> storages;
        // Gone before `storages`, whatever the test's end.
        QObject watching;
        QObject::connect(f.session().get(), &NotebookSession::missionChanged, &watching, [&] {
            const std::shared_ptr<NotebookSession> session = f.session();
            card->setRun(session->mission(), session->missionSummary());
            if (!session->missionSummary().steps().isEmpty())
                storages.insert(session->missionSummary().steps().constData());
        });
        QTRY_COMPARE_WITH_TIMEOUT(f.received(), pieces.size(), 20'000);
        QTRY_COMPARE(listOf(window)->count(), 200);
        QVERIFY2(storages.size() <= 30, qPrintable(QString::number(storages.size())));
        f.finish();
    }

    // A service that floods the run with events: the window and a card
    // follow it to its end, the window's list holds the newest steps the run
    // made under a row that counts the others, and the GUI thread keeps
    // turning all along.
    void aFloodOfEventsKeepsTheViewsTurning_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("actions"); // the names the feed takes turns with
        QTest::addColumn<QString>("omitted"); // the first row's title
        // The header's count: the steps done, the omitted ones among them;
        // the job's end is a step, but none done.
        QTest::addColumn<QString>("counts");
        // Each start makes a step: 100 000 steps, the newest 9 000 kept.
        QTest::newRow("a dozen actions taking turns")
            << qint64(200000) << qint64(12) << u"91.000 passos anteriores omitidos"_s << u"99.999 passos"_s;
        // Half a million steps.
        QTest::newRow("each step named anew")
            << qint64(1000000) << qint64(500000) << u"491.000 passos anteriores omitidos"_s << u"499.999 passos"_s;
    }
    void aFloodOfEventsKeepsTheViewsTurning()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, actions);
        QFETCH(QString, omitted);
        QFETCH(QString, counts);
        const QList<JobEvent> flood = JobEventScript::flood(count, actions);
        // How long the GUI thread stood still at most is a figure of the
        // machine as much as of the program: a busy machine lets the network
        // thread read a whole buffer ahead while the GUI thread waits for a
        // processor, and slows the work on each byte of it. A flood whose
        // longest stall passes the bound is followed again, up to three
        // times: a fault of the program holds the thread every time.
        qint64 longest = 0;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            followTheFlood(flood, omitted, counts, longest);
            if (QTest::currentTestFailed() || longest <= 100 || !figuresAreTheProgramsOwn)
                break;
        }
        QVERIFY_FIGURE(longest <= 100, qPrintable(QString::number(longest)));
    }

    // 720 by 640 at first, never smaller than 560 by 420, and light whatever
    // colours the desktop uses.
    void sizeAndLight()
    {
        const QPalette desktop = QApplication::palette();
        QPalette dark(QColor(0x2b2b2b), QColor(0x1e1e1e));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        ViewsFixture f;
        f.make();
        MissionLogWindow window(f.environment());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(720, 640));
        window.resize(300, 200);
        QCOMPARE(window.size(), QSize(560, 420));
        QCOMPARE(window.minimumSize(), QSize(560, 420));

        const QImage image = grabbed(&window);
        QApplication::setPalette(desktop);
        QCOMPARE(image.pixelColor(5, 5), Theme::background);
        // The empty state stands in the middle, in the accent, ink and dim ink.
        const QRect marks = markedBounds(image, image.rect());
        QVERIFY2(std::abs(marks.center().x() - 280) <= 2 && std::abs(marks.center().y() - 210) <= 2,
            qPrintable(u"%1, %2"_s.arg(marks.center().x()).arg(marks.center().y())));
        QVERIFY(distance(strongest(image, marks), Theme::ink) < 24);
    }

    // For review: the window empty, following a run, and over.
    void reviewGrabs()
    {
        using T = JobEventType;
        const QList<JobEvent> work { started(1),
            told(2, T::actionStarted, u"pesquisa"_s, u"Lendo as fontes do caderno"_s, u"coordenador"_s),
            told(3, T::actionCompleted, u"pesquisa"_s, u"Fontes lidas: 12 trechos escolhidos"_s),
            told(4, T::actionStarted, u"plano"_s, u"Planejando a produção"_s, u"coordenador"_s),
            told(5, T::actionCompleted, u"plano"_s, u"Plano aprovado: quatro blocos e um encerramento"_s),
            told(6, T::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s, u"roteirista"_s),
            told(7, T::actionReturned, u"roteiro"_s,
                u"Roteiro devolvido: faltam citações nas falas do convidado e o encerramento repete a abertura "
                u"quase palavra por palavra"_s,
                u"revisor"_s),
            told(8, T::actionStarted, u"roteiro"_s, u"Reescrevendo o roteiro com as citações pedidas"_s,
                u"roteirista"_s),
            told(9, T::actionCompleted, u"roteiro"_s, u"Roteiro revisado"_s),
            told(10, T::actionStarted, u"vozes"_s, u"Gravando as vozes"_s, u"produtor"_s) };
        {
            Road f(feedOf({ work }, 0, true));
            MissionLogWindow* window = f.open();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            ReviewGrab::grab(window, u"mission-window-empty"_s);
            f.motion.preference().setReduceMotion(true);
            f.start();
            QTRY_COMPARE(listOf(window)->count(), 5);
            QTest::qWait(300);
            ReviewGrab::grab(window, u"mission-window-running"_s);
        }
        {
            const QList<JobEvent> over = work
                + QList { told(11, T::actionCompleted, u"vozes"_s, u"Vozes gravadas"_s),
                      told(12, T::completed, QString(), u"Produção concluída"_s) };
            Road f(feedOf({ over }, 0));
            f.start();
            f.finish();
            MissionLogWindow* window = f.open();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            ReviewGrab::grab(window, u"mission-window-finished"_s);
        }
        {
            // At its smallest, under a long notebook title and a long step
            // under way: the notebook's title and the counts line are cut.
            const QList<JobEvent> longStep = work
                + QList { told(11, T::actionCompleted, u"vozes"_s, u"Vozes gravadas"_s),
                      told(12, T::actionStarted, u"mixagem"_s,
                          u"Mixando as vozes com a trilha de abertura e nivelando o volume de cada bloco"_s,
                          u"produtor"_s) };
            Road f(feedOf({ longStep }, 0, true));
            f.service.route("GET", "/v1/notebooks",
                answer(QList {
                    notebook(notebookID, u"História do rádio no Brasil: das primeiras transmissões à era de ouro"_s),
                    notebook(u"nb-2"_s) }));
            runTask(f.model->refresh());
            f.motion.preference().setReduceMotion(true);
            MissionLogWindow* window = f.open();
            window->resize(MissionLogWindow::smallestSize);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            f.start();
            QTRY_COMPARE(listOf(window)->count(), 6);
            QTest::qWait(300);
            ReviewGrab::grab(window, u"mission-window-smallest"_s);
        }
        {
            // A long run that is over, on a desktop that uses dark colours.
            const QPalette desktop = QApplication::palette();
            QApplication::setPalette(QPalette(QColor(0x2b2b2b), QColor(0x1e1e1e)));
            Road f(feedOf({ QList { started(1) } + doneSteps(40) + QList { fails(100) } }, 0));
            f.start();
            f.finish();
            MissionLogWindow* window = f.open();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            ReviewGrab::grab(window, u"mission-window-long-dark-desktop"_s);
            QApplication::setPalette(desktop);
        }
    }

private:
    // The run of aFloodOfEventsKeepsTheViewsTurning once, checked whole;
    // `longest` is how long the GUI thread stood still meanwhile at most, in
    // milliseconds of its processor time.
    void followTheFlood(const QList<JobEvent>& flood, const QString& omitted, const QString& counts, qint64& longest)
    {
        const qint64 count = flood.size();
        Road f(FakeResponse::empty(200));
        // As fast as the connection takes them; a connection the stream
        // drops for reading too far ahead resumes after the last event read.
        f.service.route("GET", eventsPath, resumingFeed(flood, 1000));
        MissionLogWindow* window = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Paper paper(QSize(380, 340));
        auto* card = new CompactMissionPanel(f.environment(), &paper);
        card->setGeometry(20, 20, 340, 300);
        paper.show();
        int announced = 0;
        QObject::connect(f.session().get(), &NotebookSession::missionChanged, card, [&] {
            ++announced;
            card->setRun(f.session()->mission(), f.session()->missionSummary());
        });

        StallWatch stalls;
        const qint64 cpuBefore = StallWatch::threadMs();
        f.start();
        // A million events take a dozen seconds on a busy machine, and more
        // on one busier still, or in a sanitized build.
        f.finish(120000 * sanitizedSlowdown);
        const qint64 took = stalls.elapsed();
        QTRY_COMPARE(qsizetype(listOf(window)->count()), f.session()->missionSummary().steps().size());
        longest = stalls.longest();
        const qint64 worked = StallWatch::threadMs() - cpuBefore;
        qInfo("%lld events in %lld ms; the GUI thread worked %lld ms and stood still for %lld ms at most", count, took,
            worked, longest);
        QCOMPARE(f.session()->missionSummary(), MissionSummary(flood));
        QCOMPARE(headerState(window), last);
        QCOMPARE(listOf(window)->count(), 9001);
        listOf(window)->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(listOf(window)->row(0));
        QCOMPARE(listOf(window)->row(0)->step().title, omitted);
        QCOMPARE(headerOf(window)->accessibleDescription(), counts);
        QCOMPARE(f.session()->missionSummary().steps().last().id, u"fim-"_s + QString::number(count));
        // The start, then at most one announcement an interval.
        QVERIFY2(announced <= 3 + took / NotebookSession::missionAnnounceInterval.count(),
            qPrintable(QString::number(announced)));
    }
};

QTEST_MAIN(MissionLogWindowTest)
#include "MissionLogWindowTest.moc"
