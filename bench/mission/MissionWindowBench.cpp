// The mission window holding a run of 2 000 steps takes one more event: the
// time from the session's notice of the event to the window drawn again,
// for events that add a step and events that update the running one in
// place. The goal is a frame, 16 ms, for every event.
//
// The run comes from a mission started against the fake service, whose
// event feed sends every event up to the 2 000th step in one piece, then one
// event at a time. Waits run the event loop without sleeping between turns
// (QTest's waits sleep 10 ms a turn, which would be timed too).

#include "MissionScript.h"
#include "Models/Step.h"
#include "Support/BundledFonts.h"
#include "Views/MissionLogWindow.h"
#include "Views/ViewFixture.h"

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
    // the events after it.
    const QList<JobEvent> script = MissionScript::mission(3 * steps, false);
    qsizetype held = 0, over = script.size();
    while (over - held > 1) {
        const qsizetype middle = (held + over) / 2;
        (Step::from(script.first(middle)).size() <= steps ? held : over) = middle;
    }
    const QList<JobEvent> first = script.first(held);
    const QList<JobEvent> later = script.mid(held, more);

    ViewsFixture f;
    f.connected({ notebook(notebookID, QStringLiteral("Caderno de história")) });
    f.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(QStringLiteral("job-1"))));
    QList<QByteArray> pieces { feedText(first) };
    for (const JobEvent& event : later)
        pieces << feedText({ event });
    FakeResponse feed = FakeResponse::eventStream(pieces, pauseMs);
    feed.keepOpen = true;
    f.service.route("GET", "/v1/jobs/job-1/events", feed);

    MissionLogWindow::declare(f.environment());
    QWidget* window = f.windows.open(MissionLogWindow::windowID);
    const std::shared_ptr<NotebookSession> session = f.model->session();
    MissionCreate request;
    request.format = QStringLiteral("palestra");
    request.voiceIds = { QStringLiteral("v-1") };
    request.minutes = 8;
    QCoro::Task<void> mission = session->startMission(request);
    const auto received = [&] { return session->mission() ? session->mission()->events.size() : 0; };
    if (!runUntil([&] { return received() >= first.size(); }))
        return 2;
    std::printf("window holding %lld events, %d steps\n", qlonglong(received()), steps);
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

    // The window's own update runs queued behind the notice; the measure is
    // queued behind it and draws the window at once.
    Figures added, inPlace;
    qsizetype count = Step::from(session->mission()->events).size();
    int seen = 0;
    QObject::connect(session.get(), &NotebookSession::missionChanged, window, [&] {
        const qsizetype now = Step::from(session->mission()->events).size();
        const bool adds = now != count;
        count = now;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QMetaObject::invokeMethod(
            window,
            [&, clock, adds] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                window->repaint();
                (adds ? added : inPlace).ms.append(double(clock->nsecsElapsed()) / 1e6);
                ++seen;
            },
            Qt::QueuedConnection);
    });
    const qsizetype expected = first.size() + later.size() - received();
    if (!runUntil([&] { return seen == expected; }))
        return 2;

    added.print("adding a step");
    inPlace.print("updating one in place");
    const QList<double> all = added.ms + inPlace.ms;
    const double worst = *std::max_element(all.cbegin(), all.cend());
    std::printf("worst %.2f ms (goal: under 16 ms)\n", worst);
    f.service.dropConnections();
    runUntil([&] { return session->mission()->error.has_value(); });
    return worst < 16 ? 0 : 1;
}
