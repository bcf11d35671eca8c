// A conversation whose answer runs to 200 KB and cites 500 passages, against
// one whose answer runs to 2 KB and cites 5, in the chat pane on a recorder
// canvas, as the user meets them:
//
// - opening: from the moment the conversation is chosen until the answer has
//   been drawn, its messages fetched from the fake service on the way; the
//   median of several openings of each, and the ratio of the long to the
//   short (goal: at most 3);
// - the longest stall of the event loop while the chips on screen receive
//   their passages, all answered at once, and during a rescale of the
//   window; each goal: under 50 ms.
//
// A stall is the longest time the event loop takes to come back to a timer
// that asks to run every 2 ms. Waits run the event loop without sleeping
// between turns.

#include "Support/BundledFonts.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Chat/MessageList.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/PaperPage.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <algorithm>
#include <cstdio>

using namespace ViewFixture;

namespace {

constexpr int rounds = 7;
constexpr double stallGoalMs = 50;
constexpr double ratioGoal = 3;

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

struct Chat : ViewsFixture {
    using Page = PaneTesting::PaperPage<Zozodadi::ConversationView>;
    std::unique_ptr<Page> page;
    QString answerID;

    Chat(int bytes, int citations)
    {
        Notebook book = notebook(notebookID, u"Caderno de campo"_s);
        book.externalProcessing = true;
        const Message question = [] {
            Message made = message(u"q-1"_s, u"c-long"_s, MessageRole::user);
            made.text = u"O que a assembleia decidiu?"_s;
            return made;
        }();
        const Message answer = answerOf(u"a-1"_s, u"c-long"_s, bytes, citations);
        answerID = answer.id;
        Message other = message(u"q-2"_s, u"c-other"_s, MessageRole::user);
        other.text = u"Outra pergunta?"_s;
        service.route("GET", "/v1/notebooks/nb-1/sources", ViewFixture::answer(QList { source(u"s-1"_s, SourceStatus::ready) }));
        service.route("GET", "/v1/notebooks/nb-1/conversations",
            ViewFixture::answer(QList { conversation(u"c-long"_s, 2), conversation(u"c-other"_s, 1) }));
        service.route("GET", "/v1/notebooks/nb-1/productions", ViewFixture::answer(QList<Production>()));
        service.route("GET", "/v1/conversations/c-long/messages", ViewFixture::answer(QList { question, answer }));
        service.route("GET", "/v1/conversations/c-other/messages", ViewFixture::answer(QList { other }));
        // Passages are held back until the benchmark lets them all go.
        for (int i = 1; i <= citations; ++i) {
            PassageView passage = passageView(u"p-"_s + QString::number(i));
            passage.sourceTitle = u"Ata de março"_s;
            passage.locator.page = i;
            passage.text = u"O orçamento cresce."_s;
            service.route("GET", "/v1/passages/p-" + QByteArray::number(i), FakeResponse::held(ViewFixture::answer(passage)));
        }
        connected({ book });
        model->session()->setFocus(NotebookFocus::conversation(u"c-other"_s));
        page = std::make_unique<Page>(environment(), 1, QSizeF(760, 720));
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
};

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BundledFonts::registerFonts();

    const double small = opening(2'000, 5);
    const double large = opening(200'000, 500);

    // The long answer once more, its chips on screen asking for their
    // passages; then every answer at once.
    Chat chat(200'000, 500);
    chat.open();
    const auto shownChips = [&] {
        QList<Zozodadi::CitationChip*> chips;
        const QWidget* viewport = chat.view().scrollArea()->viewport();
        if (const Zozodadi::MessageRow* row = chat.answerRow()) {
            for (Zozodadi::CitationChip* chip : row->chips()) {
                if (QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size()).intersects(viewport->rect()))
                    chips << chip;
            }
        }
        return chips;
    };
    runUntil([&] { return chat.service.heldCount() >= shownChips().size() && !shownChips().isEmpty(); });
    settle(200);
    const qsizetype asked = chat.service.heldCount();
    double passages = 0;
    {
        StallProbe probe;
        chat.service.releaseHeld();
        const bool arrived = runUntil([&] {
            // Chips that came on screen since ask too, and are answered at once.
            chat.service.releaseHeld();
            const QList<Zozodadi::CitationChip*> chips = shownChips();
            return std::all_of(chips.cbegin(), chips.cend(), [](auto* chip) { return chip->passage().has_value(); });
        }, 10'000);
        runFor(300);
        passages = probe.longestMs();
        if (!arrived)
            std::fprintf(stderr, "the passages did not all arrive\n");
    }

    // The window drawn at another scale, and back.
    double rescale = 0;
    for (const qreal scale : { 1.25, 1.0 }) {
        StallProbe probe;
        chat.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        runFor(600);
        rescale = std::max(rescale, probe.longestMs());
    }

    std::printf("chat pane, opening the answer (median of %d):\n", rounds);
    std::printf("  2 KB, 5 citations:      %8.2f ms\n", small);
    std::printf("  200 KB, 500 citations:  %8.2f ms\n", large);
    std::printf("longest stall while %lld chips receive their passages: %.2f ms (goal: under %.0f ms)\n",
        qlonglong(asked), passages, stallGoalMs);
    std::printf("longest stall while the window is rescaled: %.2f ms (goal: under %.0f ms)\n", rescale, stallGoalMs);
    const double ratio = large / small;
    std::printf("ratio %.2f (goal at most %.0f)\n", ratio, ratioGoal);
    return ratio <= ratioGoal && passages < stallGoalMs && rescale < stallGoalMs ? 0 : 1;
}
