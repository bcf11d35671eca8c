// The notebook picker at a count users keep and at a million notebooks (a
// valid list under the list's cap), with the model, the fake service and the
// whole window running, the window on a virtual X display of the
// benchmark's own (Xvfb), so each frame timed is drawn and sent to the
// display:
//
// - the picker's menu opened with a click on the plate, at 200 notebooks and
//   at 1 000 000, timed to the end of the turn of the event loop that drew
//   the menu; the two counts take turns and the medians are compared;
// - the arrival of the list of a million (the connection check that brings
//   it, after a first one that connected the window with a list of one;
//   the service sending from a thread of its own): the longest the GUI
//   thread's event loop stood still meanwhile, in this thread's own
//   processor time.
//
// The last line is the ratio of the opening times (goal at most 1.5: the
// menu costs the same at any count); the goals of 50 ms for the opening at
// a million and for the longest stall are printed beside their figures.
//
// Run: build/bench/picker/PickerBench [rounds] (Xvfb must be installed)

#include "Testing/FakeServiceThread.h"
#include "Testing/StallWatch.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookMenu.h"
#include "Views/Window/NotebookPicker.h"

#include "common/Turns.h"
#include "common/ViewsBenchOpening.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace MainWindowFixture;
using namespace Zozodadi;

namespace {

constexpr qsizetype few = 200;
constexpr qsizetype many = 1'000'000;

// A main window whose model lists `count` notebooks; the service answers
// from a thread of its own.
struct Listed : Window {
    Zozodadi::Testing::FakeServiceThread served;
    qint64 arrivalStall = -1;

    explicit Listed(qsizetype count)
    {
        const QByteArray list = listOfNotebooks(count);
        served.on([&](Zozodadi::Testing::FakeService& answering) { routeLongListLater(answering, list); });
        stored.settings->setValue(u"serviceURL"_s, served.url().toString());
        make();
        root = std::make_unique<RootView>(environment(), ReporterAssets::shared(), ReporterTab::script);
        root->resize(reviewSize);
        root->show();
        (void)QTest::qWaitForWindowExposed(root.get());
        QTest::qWait(300);
        // Connected first with a list of one: what is timed is the long
        // list's arrival, not the window's first turn to the connected state.
        Zozodadi::Testing::runTask(model->refresh(), 180000);
        QTest::qWait(300);
        StallWatch stalls;
        Zozodadi::Testing::runTask(model->refresh(), 180000);
        QCoreApplication::processEvents();
        arrivalStall = stalls.longest();
        QTest::qWait(300);
    }

    // Milliseconds from a click on the plate to the menu drawn; negative
    // when it did not open.
    double open()
    {
        QTest::qWait(100);
        bool drawn = false;
        NotebookMenu* menu = nullptr;
        // The end of the turn in which the menu was first painted.
        struct Painted : QObject {
            bool* drawn;
            bool queued = false;
            explicit Painted(bool* flag)
                : drawn(flag)
            {
            }
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && !queued && qobject_cast<NotebookMenu*>(watched)) {
                    queued = true;
                    QTimer::singleShot(0, this, [this] { *drawn = true; });
                }
                return false;
            }
        } filter(&drawn);
        qApp->installEventFilter(&filter);
        QElapsedTimer clock;
        clock.start();
        NotebookPicker* picker = root->picker();
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, picker->mapTo(root.get(), picker->rect().center()));
        const bool shown = BenchTurns::runUntil([&] {
            menu = qobject_cast<NotebookMenu*>(QApplication::activePopupWidget());
            return drawn && menu;
        });
        qApp->removeEventFilter(&filter);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!shown)
            return -1;
        menu->close();
        QTest::qWait(50);
        return elapsed;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const ViewsBenchOpening opened("PickerBench", argc, argv);
    if (!opened.ready())
        return 1;
    QLocale::setDefault(QLocale(u"pt_BR"_s));
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;

    Listed small(few);
    Listed large(many);
    if (large.model->notebooks().size() != many) {
        std::fprintf(stderr, "the list of a million did not arrive\n");
        return 2;
    }
    QList<double> smallTimes, largeTimes;
    // A first opening of each warms the faces, the fonts and the symbols.
    small.open();
    large.open();
    for (int round = 0; round < rounds; ++round) {
        smallTimes << small.open();
        largeTimes << large.open();
    }
    for (const QList<double>* times : { &smallTimes, &largeTimes }) {
        if (std::any_of(times->cbegin(), times->cend(), [](double ms) { return ms < 0; })) {
            std::fprintf(stderr, "the menu did not open\n");
            return 2;
        }
    }
    const double ratio = BenchTurns::median(largeTimes) / BenchTurns::median(smallTimes);
    std::printf("the picker's menu opened, to its frame drawn (median of %d):\n", rounds);
    std::printf("  %9lld notebooks: %7.2f ms\n", qlonglong(few), BenchTurns::median(smallTimes));
    std::printf("  %9lld notebooks: %7.2f ms (goal: under 50 ms)\n", qlonglong(many), BenchTurns::median(largeTimes));
    std::printf("the list of %lld arriving: the event loop stood still %lld ms at most (goal: 50 ms)\n",
        qlonglong(many), large.arrivalStall);
    std::printf("ratio %.2f (goal at most 1.5)\n", ratio);
    return ratio <= 1.5 && BenchTurns::median(largeTimes) < 50 && large.arrivalStall <= 50 ? 0 : 1;
}
