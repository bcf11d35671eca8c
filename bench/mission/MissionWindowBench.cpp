// A run of 2 000 steps takes one more event: the time from the moment the
// service sends the event until the views that follow the run have all
// taken it and been drawn again (the mission window, the compact card and
// the production inspector with its own card), for events that add a step
// and events that update the running one in place. The goal is a frame,
// 16 ms, for every event; the last line gives the worst as a share of it.
//
// The run comes from a mission started against the fake service, whose
// event feed sends every event up to the 2 000th step in one piece, then one
// event at a time. Waits run the event loop without sleeping between turns
// (QTest's waits sleep 10 ms a turn, which would be timed too).

#include "MissionScript.h"
#include "Models/Step.h"
#include "Support/BundledFonts.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Shared/ViewFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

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

struct Figures {
    QList<double> ms;
    void print(const char* what) const
    {
        if (ms.isEmpty())
            return;
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-22s %2lld events: best %6.2f ms, median %6.2f ms, worst %6.2f ms\n", what,
            qlonglong(sorted.size()), sorted.first(), sorted.at(sorted.size() / 2), sorted.last());
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BundledFonts::registerFonts();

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

    ViewsFixture f;
    f.connected({ notebook(notebookID, QStringLiteral("Caderno de história")) });
    f.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(QStringLiteral("job-1"))));
    QList<QByteArray> pieces { feedText(first) };
    for (const JobEvent& event : later)
        pieces << feedText({ event });
    FakeResponse feed = FakeResponse::eventStream(pieces, pauseMs);
    feed.keepOpen = true;
    f.service.route("GET", "/v1/jobs/job-1/events", feed);

    // The three views that follow a run, each in a window of its own.
    MissionLogWindow::declare(f.environment());
    QWidget* window = f.windows.open(MissionLogWindow::windowID);
    InspectorView inspector(f.environment());
    inspector.resize(420, 900);
    inspector.show();
    CompactMissionPanel card(f.environment());
    card.resize(340, 200);
    card.show();
    const std::shared_ptr<NotebookSession> session = f.model->session();
    QObject::connect(session.get(), &NotebookSession::missionChanged, &card, [&] { card.setRun(session->mission(), session->missionSummary()); });

    MissionCreate request;
    request.format = QStringLiteral("palestra");
    request.voiceIds = { QStringLiteral("v-1") };
    request.minutes = 8;
    // Pieces after the first are timed once the views hold the first.
    bool measuring = false;
    std::optional<QElapsedTimer> clock;
    qsizetype sent = -1;
    QObject::connect(&f.service, &FakeService::streamPieceSent, window, [&](qsizetype index) {
        if (!measuring || index < 1)
            return;
        sent = index - 1;
        clock.emplace();
        clock->start();
    });
    QCoro::Task<void> mission = session->startMission(request);
    const auto received = [&] { return session->mission() ? session->mission()->events.size() : 0; };
    if (!runUntil([&] { return received() >= first.size(); }))
        return 2;
    std::printf("views holding %lld events, %d steps\n", qlonglong(received()), steps);
    {
        // For the record: a window opened on the run as it stands.
        QElapsedTimer opening;
        opening.start();
        MissionLogWindow another(f.environment());
        another.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        another.repaint();
        std::printf("opening a second window on it: %.1f ms\n", double(opening.nsecsElapsed()) / 1e6);
    }
    // That window's clean-up is not the next event's work: let it finish
    // before the clock runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // The clock starts when the service has written the event. The views'
    // own updates run on the notice or queued behind it; the measure is
    // queued behind them and draws the three at once.
    Figures added, inPlace;
    measuring = true;
    QObject::connect(session.get(), &NotebookSession::missionChanged, window, [&] {
        if (!clock)
            return;
        QMetaObject::invokeMethod(
            window,
            [&] {
                if (!clock)
                    return;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                window->repaint();
                inspector.repaint();
                card.repaint();
                const double ms = double(clock->nsecsElapsed()) / 1e6;
                (adds.value(sent) ? added : inPlace).ms.append(ms);
                clock.reset();
            },
            Qt::QueuedConnection);
    });
    if (!runUntil([&] { return received() == first.size() + later.size() && !clock; }))
        return 2;
    if (added.ms.isEmpty() && inPlace.ms.isEmpty())
        return 2;

    added.print("adding a step");
    inPlace.print("updating one in place");
    const QList<double> all = added.ms + inPlace.ms;
    const double worst = *std::max_element(all.cbegin(), all.cend());
    std::printf("worst %.2f ms against a frame of %.0f ms\n", worst, frameMs);
    std::printf("ratio %.2f (goal at most 1)\n", worst / frameMs);
    f.service.dropConnections();
    runUntil([&] { return session->mission()->error.has_value(); });
    return worst < frameMs ? 0 : 1;
}
