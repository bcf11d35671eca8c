// The script page of a production read from its local copy, in a window on
// a virtual X display of the benchmark's own (Xvfb), from the moment the
// page is made to the end of the turn of the event loop that first painted
// its script (the frame drawn and sent to the display), for scripts of 20
// and of 2 000 lines (ten chapters each, lines of two sentences, every fifth
// citing passages). Each size is opened ten times; the median is reported,
// and the ratio of the long script's to the short one's, whose goal is at
// most 3.
//
// Run: build/bench/script/ScriptPageBench (Xvfb must be installed).

#include "Views/Pages/ProductionView.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"

#include "common/ViewsBenchOpening.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

using namespace ViewFixture;

namespace {

constexpr int rounds = 10;

ProductionDetail script(int lines)
{
    ProductionDetail made = detail(u"p-1"_s, u"Conversa sobre a assembleia de março"_s);
    made.voices = { { u"host"_s, u"anfitrião"_s, u"Ana"_s, u"v1"_s }, { u"guest"_s, u"convidado"_s, u"Bia"_s, u"v2"_s } };
    const int chapters = 10;
    double at = 0;
    for (int c = 0; c < chapters; ++c) {
        ProductionChapter chapter { .unitId = QString::number(c), .title = u"Capítulo "_s + QString::number(c + 1),
            .start = at };
        for (int t = 0; t < lines / chapters; ++t) {
            ProductionTurn turn { .voice = t % 2 ? u"guest"_s : u"host"_s,
                .kind = u"fala"_s,
                .text = u"[pausa] Começo pelo orçamento: ele cresce, mas devagar. E isso pesa nas contas do semestre, "
                        u"como a tesouraria mostrou."_s,
                .start = at,
                .end = at + 4 };
            if (t % 5 == 0)
                turn.passageIds = { u"q-1"_s, u"q-2"_s };
            chapter.turns.append(turn);
            at += 4.5;
        }
        chapter.end = at;
        made.chapters.append(chapter);
    }
    made.duration = at;
    return made;
}

// Notes the time on `clock` at the end of the turn of the event loop that
// first painted `widget`: a zero timer queued from that paint runs once the
// turn, the frame sent to the display included, is over.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* widget, const QElapsedTimer& clock)
        : m_clock(clock)
    {
        widget->installEventFilter(this);
    }
    std::optional<double> ms;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] { ms = double(m_clock.nsecsElapsed()) / 1e6; });
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    bool m_queued = false;
};

// Milliseconds from making the page to its script's first frame on the
// display; negative when the window was not shown.
double firstPaint(const ViewEnvironment& environment, const std::shared_ptr<NotebookSession>& session)
{
    ReporterCanvas canvas;
    canvas.resize(1536, 1024);
    auto* paper = new PaneTesting::Paper(QSize(1, 1));
    paper->setParent(&canvas);
    reporterFrame(paper, 0, 0, 760, 900);
    auto* fill = new QVBoxLayout(paper);
    fill->setContentsMargins(0, 0, 0, 0);
    canvas.show();
    if (!QTest::qWaitForWindowExposed(&canvas))
        return -1;
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    auto* page = new ProductionView(environment, session, paper);
    fill->addWidget(page);
    FirstFrame watch(page->script()->parentWidget(), clock);
    while (!watch.ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = *watch.ms;
    delete page;
    QCoreApplication::processEvents();
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double measure(int lines)
{
    ViewsFixture f;
    f.serviceEnabled = false;
    f.archive.saveNotebooks({ notebook(notebookID) });
    f.archive.saveProductions({ production(u"p-1"_s) }, notebookID);
    f.archive.saveProduction(script(lines));
    f.make();
    const std::shared_ptr<NotebookSession> session = f.model->session();
    if (!session || !session->productionDetail()) {
        std::fprintf(stderr, "the local copy did not open\n");
        return -1;
    }
    QList<double> times;
    firstPaint(f.environment(), session); // warms the faces and the symbols
    for (int i = 0; i < rounds; ++i)
        times << firstPaint(f.environment(), session);
    if (std::any_of(times.cbegin(), times.cend(), [](double ms) { return ms < 0; })) {
        std::fprintf(stderr, "the window was not shown\n");
        return -1;
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    const ViewsBenchOpening opened("ScriptPageBench", argc, argv);
    if (!opened.ready())
        return 1;
    const double few = measure(20);
    const double many = measure(2000);
    if (few < 0 || many < 0)
        return 2;
    std::printf("script page, to its first frame drawn (median of %d):\n", rounds);
    std::printf("  20 lines:    %7.2f ms\n", few);
    std::printf("  2000 lines:  %7.2f ms\n", many);
    std::printf("  ratio:       %7.2f (goal <= 3)\n", many / few);
    return many / few <= 3 ? 0 : 1;
}
