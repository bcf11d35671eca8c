// A conversation whose answer runs to 200 KB and cites 500 passages, against
// one whose answer runs to 2 KB and cites 5, in the chat pane on the main
// window's paper, in a window of its own on a virtual X display of the
// benchmark's own (Xvfb), its messages and passages from the fake service,
// as the user meets them:
//
// - opening: from the moment the conversation is chosen until the answer has
//   been drawn, its messages fetched from the fake service on the way; the
//   median of several openings of each, and the ratio of the long to the
//   short (goal: at most 3);
// - the longest stall of the event loop while the chips on screen receive
//   their passages, all answered at once, and during a rescale of the
//   window; each goal: under 50 ms; every chip on screen must get its
//   passage;
// - the passages asked of the service while the list is scrolled down and
//   up through the chips: each at most once;
// - at rest: a 30 KB and the 200 KB answer, their passages answered at once,
//   from the moment the conversation is chosen until the text is all laid
//   out and its rows have drawn nothing for a while (goal: under 2 s); then
//   the process's CPU time over 2 s, and what the rows drew or how often
//   they were laid out meanwhile (goal: under 1 % of a core, and nothing);
// - answers made to hold the window (a letter with three marks and two
//   directional controls left open, forty thousand times; 200 000 marks;
//   60 000 controls): the longest stall from choosing the conversation
//   until the text is laid out and at rest (goal: under 50 ms).
//
// A stall is the longest time the event loop takes to come back to a timer
// that asks to run every 2 ms. Waits run the event loop without sleeping
// between turns.
//
// Run: build/bench/chat/LongAnswerBench (Xvfb must be installed). With "--idle <bytes> <seconds>" it
// only opens an answer of that size (its passages answered at once), says
// "open <pid>" on its output and stays open that long, for a probe from
// outside (the CPU time in /proc/<pid>/stat).

#include "Look/ReporterLayout.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Chat/MessageList.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/PaperPage.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"

#include "common/ViewsBenchOpening.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace ViewFixture;

namespace {

constexpr int rounds = 7;
constexpr double stallGoalMs = 50;
constexpr double ratioGoal = 3;
// What the network access manager keeps open to one host over plain HTTP.
constexpr int connectionsPerHost = 6;

bool runUntil(const std::function<bool()>& done, int limitMs = 60'000)
{
    const QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; });
}

// The longest gap between two turns of a timer asking for every 2 ms.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6);
            m_since.start();
        });
        m_since.start();
        m_timer.start();
    }
    double longestMs() const { return std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// About `bytes` of answer in paragraphs of a few sentences, citing passages
// 1 to `citations` in turn, one mark every few sentences.
Message answerOf(const QString& id, const QString& conversationID, int bytes, int citations)
{
    const QStringList sentences { u"A assembleia aprovou o orçamento do ano com duas abstenções."_s,
        u"A tesouraria mostrou que as contas do semestre fecharam no azul, mas por pouco."_s,
        u"Ficou decidido que a eleição da nova coordenação será em junho, com chapa única até agora."_s,
        u"Os associados pediram que a ata seja lida no começo da próxima reunião."_s,
        u"A proposta de reajuste das mensalidades voltou para a comissão, que trará números novos."_s };
    Message made = message(id, conversationID, MessageRole::assistant);
    QString text;
    int n = 0, sentence = 0;
    const int everyFew = std::max(1, int(bytes / 110 / std::max(citations, 1)));
    while (text.toUtf8().size() < bytes) {
        text += sentences[sentence % sentences.size()];
        if (sentence % everyFew == everyFew - 1 && n < citations)
            text += u" ["_s + QString::number(++n) + u']';
        text += sentence % 6 == 5 ? u"\n\n"_s : u" "_s;
        ++sentence;
    }
    while (n < citations)
        text += u" ["_s + QString::number(++n) + u']';
    made.text = text;
    for (int i = 1; i <= citations; ++i)
        made.citations.append({ i, u"p-"_s + QString::number(i) });
    return made;
}

enum class Passages { held, atOnce };

struct Chat : ViewsFixture {
    using Page = PaneTesting::PaperPage<Zozodadi::ConversationView>;
    std::unique_ptr<Page> page;
    QString answerID;

    Chat(int bytes, int citations, Passages passages = Passages::held)
        : Chat(answerOf(u"a-1"_s, u"c-long"_s, bytes, citations), passages)
    {
    }

    Chat(const Message& answer, Passages passages)
    {
        const qsizetype citations = answer.citations.size();
        Notebook book = notebook(notebookID, u"Caderno de campo"_s);
        book.externalProcessing = true;
        const Message question = [] {
            Message made = message(u"q-1"_s, u"c-long"_s, MessageRole::user);
            made.text = u"O que a assembleia decidiu?"_s;
            return made;
        }();
        answerID = answer.id;
        Message other = message(u"q-2"_s, u"c-other"_s, MessageRole::user);
        other.text = u"Outra pergunta?"_s;
        service.route("GET", "/v1/notebooks/nb-1/sources", ViewFixture::answer(QList { source(u"s-1"_s, SourceStatus::ready) }));
        service.route("GET", "/v1/notebooks/nb-1/conversations",
            ViewFixture::answer(QList { conversation(u"c-long"_s, 2), conversation(u"c-other"_s, 1) }));
        service.route("GET", "/v1/notebooks/nb-1/productions", ViewFixture::answer(QList<Production>()));
        service.route("GET", "/v1/conversations/c-long/messages", ViewFixture::answer(QList { question, answer }));
        service.route("GET", "/v1/conversations/c-other/messages", ViewFixture::answer(QList { other }));
        // Held, passages wait until the benchmark lets them all go.
        for (qsizetype i = 1; i <= citations; ++i) {
            PassageView passage = passageView(u"p-"_s + QString::number(i));
            passage.sourceTitle = u"Ata de março"_s;
            passage.locator.page = i;
            passage.text = u"O orçamento cresce."_s;
            const FakeResponse answered = ViewFixture::answer(passage);
            service.route("GET", "/v1/passages/p-" + QByteArray::number(i),
                passages == Passages::held ? FakeResponse::held(answered) : answered);
        }
        connected({ book });
        model->session()->setFocus(NotebookFocus::conversation(u"c-other"_s));
        // The paper the main window shows the chat on.
        page = std::make_unique<Page>(environment(), 1, Zozodadi::ReporterLayout::paper.size());
        page->canvas.show();
        runUntil([&] { return model->session()->messages().size() == 1; });
        settle();
    }

    Zozodadi::ConversationView& view() const { return *page->view; }

    // The answer's row once made.
    Zozodadi::MessageRow* answerRow() const
    {
        const Zozodadi::MessageList* list = view().messageList();
        for (qsizetype i = 0; i < list->count(); ++i) {
            if (list->message(i).id == answerID)
                return list->row(i);
        }
        return nullptr;
    }

    // The layout of the answer's text, once its row is made.
    const Zozodadi::ParagraphLayout* answerLayout() const
    {
        const Zozodadi::MessageRow* row = answerRow();
        return row ? ChatFixture::textLayout(row) : nullptr;
    }

    // Milliseconds from choosing the conversation to the end of the turn
    // that drew its answer.
    double open()
    {
        struct Drawn : QObject {
            const Chat* chat;
            bool drawn = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && !drawn) {
                    const Zozodadi::MessageRow* row = chat->answerRow();
                    const auto* widget = qobject_cast<const QWidget*>(watched);
                    drawn = row && widget && (widget == row || row->isAncestorOf(widget));
                }
                return false;
            }
        } watch;
        watch.chat = this;
        qApp->installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        model->session()->setFocus(NotebookFocus::conversation(u"c-long"_s));
        runUntil([&] { return watch.drawn; });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        qApp->removeEventFilter(&watch);
        return ms;
    }

    void leave()
    {
        model->session()->setFocus(NotebookFocus::conversation(u"c-other"_s));
        runUntil([&] { return model->session()->messages().size() == 1 && !answerRow(); });
        settle(50);
    }

    // The chips of the answer some of which the list shows.
    QList<Zozodadi::CitationChip*> shownChips() const
    {
        QList<Zozodadi::CitationChip*> chips;
        const QWidget* viewport = view().scrollArea()->viewport();
        if (const Zozodadi::MessageRow* row = answerRow()) {
            for (Zozodadi::CitationChip* chip : row->chips()) {
                if (QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size()).intersects(viewport->rect()))
                    chips << chip;
            }
        }
        return chips;
    }

    // The passages asked of the service: requests, and passages asked.
    std::pair<qsizetype, qsizetype> passagesAsked() const
    {
        qsizetype requests = 0;
        QSet<QByteArray> asked;
        for (const RecordedRequest& request : service.requests()) {
            if (request.path().startsWith("/v1/passages/") && !request.repeated) {
                ++requests;
                asked << request.path();
            }
        }
        return { requests, asked.size() };
    }
};

double processCpuMs()
{
    timespec spent {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

// Runs the event loop for `ms` as an idle application does: asleep until
// something happens.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double opening(int bytes, int citations)
{
    Chat chat(bytes, citations);
    chat.open(); // warms the faces and the symbols
    chat.leave();
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        times << chat.open();
        chat.leave();
    }
    return median(times);
}

struct Rest {
    // From choosing the conversation until its text was all laid out and
    // nothing had been drawn for a while; none when it never came to rest.
    std::optional<double> settledMs;
    double cpuShare = 0;
    int paints = 0;
    int layouts = 0;
};

constexpr int quietMs = 300;
constexpr int restMs = 2000;
constexpr double settleGoalMs = 2000;
constexpr double restShareGoal = 1;

Rest atRest(int bytes, int citations)
{
    Chat chat(bytes, citations, Passages::atOnce);
    Rest rest;
    ChatFixture::RowActivity activity(chat.view().messageList());
    QElapsedTimer clock;
    clock.start();
    chat.open();
    const bool settled = runUntil(
        [&] {
            const Zozodadi::ParagraphLayout* layout = chat.answerLayout();
            return layout && layout->isExact() && activity.sinceLast.elapsed() >= quietMs;
        },
        20'000);
    if (settled)
        rest.settledMs = double(clock.elapsed() - quietMs);
    const int paints = activity.paints, layouts = activity.layouts;
    const double before = processCpuMs();
    idleFor(restMs);
    rest.cpuShare = (processCpuMs() - before) / restMs * 100;
    rest.paints = activity.paints - paints;
    rest.layouts = activity.layouts - layouts;
    return rest;
}

// The answers of a report that froze the window: letters each with three
// marks, a right-to-left override and a left-to-right isolate, none closed;
// the marks alone; the controls alone.
QList<std::pair<const char*, QString>> hostileAnswers()
{
    const QString marks = QString(QChar(0x0301)) + QChar(0x0302) + QChar(0x0303);
    const QChar rlo(0x202E), lri(0x2066);
    return {
        { "marks and open controls (280 000 characters)",
            (u"a"_s + marks + rlo + QChar(0x05D1) + lri).repeated(40'000) + u" [1]"_s },
        { "200 000 marks on one letter", u"a"_s + QString(200'000, QChar(0x0301)) + u" [1]"_s },
        { "60 000 open controls", (QString(rlo) + lri).repeated(30'000) + u" [1]"_s },
    };
}

// The longest stall from choosing the conversation of an answer of `text`
// until the text is all laid out and nothing has been drawn for a while, at
// the second opening: the first finds the faces its letters and marks need,
// once for the program.
double hostileStall(const QString& text)
{
    Message answer = message(u"a-1"_s, u"c-long"_s, MessageRole::assistant);
    answer.text = text;
    answer.citations.append({ 1, u"p-1"_s });
    Chat chat(answer, Passages::atOnce);
    double longest = 0;
    for (int round = 0; round < 2; ++round) {
        ChatFixture::RowActivity activity(chat.view().messageList());
        StallProbe probe;
        chat.open();
        runUntil(
            [&] {
                const Zozodadi::ParagraphLayout* layout = chat.answerLayout();
                return layout && layout->isExact() && activity.sinceLast.elapsed() >= quietMs;
            },
            20'000);
        longest = probe.longestMs();
        chat.leave();
    }
    return longest;
}

// Opens an answer of `bytes` and stays open `seconds`, for a probe from
// outside.
int stayOpen(int bytes, int seconds)
{
    Chat chat(bytes, std::max(1, bytes / 400), Passages::atOnce);
    chat.open();
    std::printf("open %lld\n", qlonglong(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    idleFor(seconds * 1000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const ViewsBenchOpening opened("LongAnswerBench", argc, argv);
    if (!opened.ready())
        return 1;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"--idle"_s)
        return stayOpen(arguments.at(2).toInt(), arguments.at(3).toInt());
    const double small = opening(2'000, 5);
    const double large = opening(200'000, 500);

    // The long answer once more, its chips on screen asking for their
    // passages; then every answer at once.
    Chat chat(200'000, 500);
    chat.open();
    // The client sends as many requests at once as it keeps connections to
    // the service; the others wait in its queue.
    runUntil([&] {
        const qsizetype shown = chat.shownChips().size();
        return shown > 0 && chat.service.heldCount() >= std::min<qsizetype>(shown, connectionsPerHost);
    });
    settle(200);
    const qsizetype asked = chat.shownChips().size();
    double passages = 0;
    bool arrived = false;
    {
        StallProbe probe;
        chat.service.releaseHeld();
        arrived = runUntil(
            [&] {
                // Chips that came on screen since ask too, and are answered at once.
                chat.service.releaseHeld();
                const QList<Zozodadi::CitationChip*> chips = chat.shownChips();
                return std::all_of(
                    chips.cbegin(), chips.cend(), [](auto* chip) { return chip->passage().has_value(); });
            },
            10'000);
        runFor(300);
        passages = probe.longestMs();
        if (!arrived)
            std::fprintf(stderr, "the passages did not all arrive\n");
    }

    // Down through the chips and back up, a screen at a time.
    QScrollBar* bar = chat.view().scrollArea()->verticalScrollBar();
    const int chipsTop = chat.view().messageList()->rowRect(1).top() + chat.answerRow()->chipRect(0).top();
    for (int value = std::max(0, chipsTop - bar->pageStep()); value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        runFor(30);
        chat.service.releaseHeld();
    }
    for (int value = bar->maximum(); value >= chipsTop - bar->pageStep(); value -= bar->pageStep() / 2) {
        bar->setValue(value);
        runFor(30);
        chat.service.releaseHeld();
    }
    runFor(300);
    chat.service.releaseHeld();
    const auto [requests, distinct] = chat.passagesAsked();

    // The window drawn at another scale, and back.
    double rescale = 0;
    for (const qreal scale : { 1.25, 1.0 }) {
        StallProbe probe;
        chat.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        runFor(600);
        rescale = std::max(rescale, probe.longestMs());
    }

    const Rest middling = atRest(30'000, 75);
    const Rest long_ = atRest(200'000, 500);
    QList<std::pair<const char*, double>> hostile;
    for (const auto& [name, text] : hostileAnswers())
        hostile.append({ name, hostileStall(text) });

    std::printf("chat pane, opening the answer (median of %d):\n", rounds);
    std::printf("  2 KB, 5 citations:      %8.2f ms\n", small);
    std::printf("  200 KB, 500 citations:  %8.2f ms\n", large);
    std::printf("longest stall while %lld chips receive their passages: %.2f ms (goal: under %.0f ms)%s\n",
        qlonglong(asked), passages, stallGoalMs, arrived ? "" : "; not all arrived");
    std::printf("passages asked while scrolling through the chips: %lld requests for %lld passages (goal: one each)\n",
        qlonglong(requests), qlonglong(distinct));
    std::printf("longest stall while the window is rescaled: %.2f ms (goal: under %.0f ms)\n", rescale, stallGoalMs);
    bool restful = true;
    for (const auto& [name, rest] :
        { std::pair { "30 KB, 75 citations", middling }, std::pair { "200 KB, 500 citations", long_ } }) {
        if (rest.settledMs)
            std::printf(
                "%s: at rest %.0f ms after opening (goal: under %.0f ms); ", name, *rest.settledMs, settleGoalMs);
        else
            std::printf("%s: never at rest; ", name);
        std::printf("then in %d ms: %.2f %% of a core, %d paints, %d layouts (goal: under %.0f %%, none)\n", restMs,
            rest.cpuShare, rest.paints, rest.layouts, restShareGoal);
        restful = restful && rest.settledMs && *rest.settledMs < settleGoalMs && rest.cpuShare < restShareGoal
            && rest.paints == 0 && rest.layouts == 0;
    }
    std::printf("longest stall opening an answer made to hold the window (goal: under %.0f ms):\n", stallGoalMs);
    bool unheld = true;
    for (const auto& [name, ms] : std::as_const(hostile)) {
        std::printf("  %-46s %8.2f ms\n", name, ms);
        unheld = unheld && ms < stallGoalMs;
    }
    const double ratio = large / small;
    std::printf("ratio %.2f (goal at most %.0f)\n", ratio, ratioGoal);
    return ratio <= ratioGoal && passages < stallGoalMs && arrived && requests == distinct && rescale < stallGoalMs
            && restful && unheld
        ? 0
        : 1;
}
