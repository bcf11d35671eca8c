// A run of 2 000 steps takes one more event: the views that follow the run
// (the mission window, the compact card and the production inspector with
// its own card, each in a window of its own, side by side on a virtual X
// display of the benchmark's own, Xvfb) take it and draw it, by their own
// updates, and then go on drawing from their timers and animations (the
// log's glide to its end, the card's rows moving, the pulse of a running
// step) until the next event. A frame is drawn and sent to the display in
// the turn of the event loop that paints it. Timed, for events that add a
// step and events that update the running one in place:
//   - every frame: the work of the main thread (its time on a processor, so
//     neither its waits nor the rest of the machine count) from the end of
//     one turn of the event loop that painted any of the three windows to
//     the end of the next, the first after the event included (that one also
//     carries reading and folding the event); the goal is 16 ms for each;
//   - the wait for the event: from the moment the service sends it to the
//     end of the turn of the event loop that drew it in the mission window
//     (the row of the step it made or updated, painted as the event left the
//     step, or the header's figures, painted with what they read after it),
//     on the clock; the goal is 16 ms too. The running step's dot pulses
//     without end, so the window paints at every animation frame whether or
//     not the event has been drawn: a paint of anything else does not count.
// An event is as slow as the slower of its worst frame and its wait; the
// last line gives the worst event as a share of 16 ms.
//
// The run comes from a mission started against the fake service, whose
// event feed sends every event up to the 2 000th step in one piece, then one
// event at a time. The events after the first piece are sent only once the
// views hold it at rest: the log has glided to its end and drawn it, and
// nothing it posted is left to do; the card's rows, which move for 0.25 s,
// are still long before the first event (a pause after). The glide is not
// an event's work, and is only told, for the record, as its frames' work.
// Waits run the event loop without sleeping between turns (QTest's waits
// sleep 10 ms a turn, which would be timed too).
//
// Run: build/bench/mission/MissionWindowBench (Xvfb must be installed).

#include "MissionScript.h"
#include "Models/Step.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Missions/MissionLogList.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Shared/ViewFixture.h"

#include "common/ViewsBenchOpening.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Zozodadi;
using namespace ViewFixture;

namespace {

constexpr int steps = 2'000;
constexpr int more = 24;
constexpr int pauseMs = 300;
constexpr double frameMs = 16;

bool runUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60'000);
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool exposed(const QWidget& widget)
{
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

// The main thread's time on a processor, in milliseconds: the work it did,
// whatever else the machine runs.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Tells of every paint of the windows it watches (or of their children):
// the window, and the widget painted.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(std::function<void(QWidget*, QWidget*)> seen)
        : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    void watch(QWidget* window) { m_windows.append(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* painted = static_cast<QWidget*>(watched);
        QWidget* top = painted->window();
        if (m_windows.contains(top))
            m_seen(top, painted);
        return false;
    }

private:
    std::function<void(QWidget*, QWidget*)> m_seen;
    QList<QWidget*> m_windows;
};

// The mission window's header: its figures are its accessible description.
QWidget* headerOf(QWidget* window)
{
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->accessibleName() == QStringLiteral("Missão em andamento"))
            return child;
    }
    return nullptr;
}

struct Figures {
    QList<double> ms;
    void print(const char* what, const char* each = "the worst frame of each") const
    {
        if (ms.isEmpty())
            return;
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-22s %2lld events, %s: best %6.2f ms, median %6.2f ms, worst %6.2f ms\n", what,
            qlonglong(sorted.size()), each, sorted.first(), sorted.at(sorted.size() / 2), sorted.last());
    }
};

} // namespace

int main(int argc, char** argv)
{
    const ViewsBenchOpening opened("MissionWindowBench", argc, argv);
    if (!opened.ready())
        return 1;

    // The longest beginning of the script that folds into 2 000 steps, and
    // the events after it; whether each of those adds a step is known
    // beforehand, so nothing is folded while the clock runs.
    const QList<JobEvent> script = MissionScript::mission(3 * steps, false);
    qsizetype held = 0, over = script.size();
    while (over - held > 1) {
        const qsizetype middle = (held + over) / 2;
        (Step::from(script.first(middle)).size() <= steps ? held : over) = middle;
    }
    const QList<JobEvent> first = script.first(held);
    const QList<JobEvent> later = script.mid(held, more);
    QList<bool> adds;
    for (qsizetype i = 0; i < later.size(); ++i)
        adds << (Step::from(script.first(held + i + 1)).size() != Step::from(script.first(held + i)).size());
    // The step each later event makes or updates, as the event leaves it: a
    // row painted showing it has drawn the event.
    QList<Step> touched;
    {
        StepFold fold;
        for (const JobEvent& event : first)
            fold.add(event);
        for (const JobEvent& event : later) {
            const qsizetype position = fold.add(event);
            touched << (position >= 0 ? fold.steps().at(position) : Step {});
        }
    }

    ViewsFixture f;
    f.connected({ notebook(notebookID, QStringLiteral("Caderno de história")) });
    f.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(QStringLiteral("job-1"))));
    QList<QByteArray> pieces { feedText(first) };
    for (const JobEvent& event : later)
        pieces << feedText({ event });
    FakeResponse feed = FakeResponse::eventStream(pieces, pauseMs);
    feed.keepOpen = true;
    feed.holdAfterPiece = 0;
    f.service.route("GET", "/v1/jobs/job-1/events", feed);

    // The three views that follow a run, each in a window of its own, side
    // by side on the screen (a second mission window opens beside them).
    MissionLogWindow::declare(f.environment());
    QWidget* window = f.windows.open(MissionLogWindow::windowID);
    window->move(0, 0);
    InspectorView inspector(f.environment());
    inspector.setGeometry(1480, 0, 420, 900);
    inspector.show();
    CompactMissionPanel card(f.environment());
    card.setGeometry(0, 680, 340, 200);
    card.show();
    if (!runUntil([&] { return exposed(*window) && exposed(inspector) && exposed(card); })) {
        std::fprintf(stderr, "MissionWindowBench: the windows were not shown\n");
        return 2;
    }
    const std::shared_ptr<NotebookSession> session = f.model->session();
    QObject::connect(session.get(), &NotebookSession::missionChanged, &card, [&] { card.setRun(session->mission(), session->missionSummary()); });

    MissionCreate request;
    request.format = QStringLiteral("palestra");
    request.voiceIds = { QStringLiteral("v-1") };
    request.minutes = 8;
    std::optional<QElapsedTimer> clock;
    qsizetype sent = -1;
    auto* log = window->findChild<MissionLogList*>();
    if (!log) {
        std::fprintf(stderr, "MissionWindowBench: the mission window has no log\n");
        return 2;
    }
    // The run keeps only its newest events; the script numbers its events
    // from 1, so the last one kept tells how many have arrived.
    const auto received = [&]() -> qsizetype {
        const auto& run = session->mission();
        return run && !run->events.isEmpty() ? qsizetype(run->events.constLast().seq) : 0;
    };
    QCoro::Task<void> mission = session->startMission(request);
    // For the record: the work of each frame in which the log glided.
    QList<double> glideFrames;
    {
        bool painted = false, glided = false;
        double start = threadMs();
        PaintSeen seen([&](QWidget*, QWidget*) { painted = true; });
        for (QWidget* each : { window, static_cast<QWidget*>(&inspector), static_cast<QWidget*>(&card) })
            seen.watch(each);
        const QMetaObject::Connection moved
            = QObject::connect(log->verticalScrollBar(), &QScrollBar::valueChanged, window, [&] { glided = true; });
        const QMetaObject::Connection turned
            = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window, [&] {
                  if (!painted)
                      return;
                  const double now = threadMs();
                  if (glided)
                      glideFrames.append(now - start);
                  painted = glided = false;
                  start = now;
              });
        const qsizetype firstSteps = Step::from(first).size();
        const auto atRest = [&] {
            const QScrollBar* bar = log->verticalScrollBar();
            return received() >= first.size() && log->count() == firstSteps && !log->isGliding() && bar->value() == bar->maximum();
        };
        if (!runUntil(atRest))
            return 2;
        // Its last frame drawn.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QObject::disconnect(moved);
        QObject::disconnect(turned);
    }
    std::printf("views following %lld events, %d steps\n", qlonglong(received()), steps);
    if (!glideFrames.isEmpty()) {
        QList<double> sorted = glideFrames;
        std::sort(sorted.begin(), sorted.end());
        std::printf("the log's glide to the end of them: %lld frames, median %.2f ms, worst %.2f ms\n",
            qlonglong(sorted.size()), sorted.at(sorted.size() / 2), sorted.last());
    }
    {
        // For the record: a window opened on the run as it stands, to the end
        // of the turn of the event loop that drew it on the display (the
        // window draws nothing before the display has shown it).
        QElapsedTimer opening;
        opening.start();
        MissionLogWindow another(f.environment());
        another.move(740, 0);
        bool drawn = false;
        PaintSeen seen([&](QWidget*, QWidget*) { drawn = true; });
        seen.watch(&another);
        another.show();
        if (!runUntil([&] { return drawn; }))
            return 2;
        std::printf("opening a second window on it: %.1f ms\n", double(opening.nsecsElapsed()) / 1e6);
    }
    // That window's clean-up is not the next event's work: let it finish
    // before the clock runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // The clock starts when the service has written the event; the frames
    // from then on are the event's, until the next one is sent.
    Figures added, inPlace, waits;
    QList<double> frames;
    qsizetype framesTimed = 0;
    // The main thread's time on a processor when the last frame ended.
    double frameStart = threadMs();
    bool paintedAny = false;
    bool waiting = false;
    // The mission window has drawn the event; the wait ends with the turn.
    bool waitDrawn = false;
    // Events the window had not drawn when the next was sent, or the pause
    // after the last was over: each waited at least that long.
    qsizetype undrawn = 0;
    const auto giveUpWaiting = [&] {
        if (!waiting)
            return;
        waiting = false;
        ++undrawn;
        waits.ms.append(double(clock->nsecsElapsed()) / 1e6);
    };
    const auto closeEvent = [&] {
        if (sent < 0 || frames.isEmpty())
            return;
        (adds.value(sent) ? added : inPlace).ms.append(*std::max_element(frames.cbegin(), frames.cend()));
        frames.clear();
    };
    // A turn of the event loop sends the posted events (the windows'
    // paints among them) and then tells it is about to wait: a frame ends
    // there when something was painted.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window, [&] {
        if (!paintedAny)
            return;
        paintedAny = false;
        const double now = threadMs();
        if (waitDrawn) {
            waitDrawn = false;
            waits.ms.append(double(clock->nsecsElapsed()) / 1e6);
        }
        if (sent >= 0) {
            frames.append(now - frameStart);
            ++framesTimed;
        }
        frameStart = now;
    });
    // What the header's figures read when the event was sent.
    QWidget* header = headerOf(window);
    if (!header) {
        std::fprintf(stderr, "MissionWindowBench: the mission window has no header\n");
        return 2;
    }
    QString figuresBefore;
    // Whether a paint in the mission window shows the event sent last.
    const auto showsEvent = [&](QWidget* painted) {
        if (painted == header)
            return header->accessibleDescription() != figuresBefore;
        for (QWidget* at = painted; at && at != window; at = at->parentWidget()) {
            if (const auto* row = qobject_cast<const TimelineRow*>(at))
                return row->step() == touched.value(sent);
        }
        return false;
    };
    PaintSeen seen([&](QWidget* top, QWidget* painted) {
        paintedAny = true;
        if (waiting && clock && top == window && showsEvent(painted)) {
            waiting = false;
            waitDrawn = true;
        }
    });
    for (QWidget* each : { window, static_cast<QWidget*>(&inspector), static_cast<QWidget*>(&card) })
        seen.watch(each);
    QObject::connect(&f.service, &FakeService::streamPieceSent, window, [&](qsizetype index) {
        if (index < 1)
            return;
        giveUpWaiting();
        closeEvent();
        sent = index - 1;
        figuresBefore = header->accessibleDescription();
        clock.emplace();
        clock->start();
        waiting = true;
    });
    f.service.releaseHeld();
    // The last event's frames run until the pause after it is over.
    if (!runUntil([&] { return received() == first.size() + later.size(); }))
        return 2;
    {
        QElapsedTimer after;
        after.start();
        runUntil([&] { return after.elapsed() >= pauseMs; });
    }
    giveUpWaiting();
    closeEvent();
    if (added.ms.isEmpty() && inPlace.ms.isEmpty())
        return 2;

    added.print("adding a step");
    inPlace.print("updating one in place");
    waits.print("wait for the event drawn", "on the clock");
    if (undrawn > 0)
        std::printf("events the window did not draw before the next: %lld\n", qlonglong(undrawn));
    std::printf("frames timed: %lld, %.1f an event\n", qlonglong(framesTimed),
        double(framesTimed) / double(added.ms.size() + inPlace.ms.size()));
    // An event is as slow as its slowest frame, or as the wait for it.
    const QList<double> all = added.ms + inPlace.ms + waits.ms;
    const double worst = *std::max_element(all.cbegin(), all.cend());
    std::printf("worst event %.2f ms against a frame of %.0f ms\n", worst, frameMs);
    std::printf("ratio %.2f (goal at most 1)\n", worst / frameMs);
    // The run ends before the windows and the service go: a dropped feed
    // would be resumed, so the service stops, and the feed's retries end.
    f.service.stop();
    runUntil([&] { return session->mission()->error.has_value(); });
    return worst < frameMs ? 0 : 1;
}
