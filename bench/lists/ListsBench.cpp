// The main window's lists at a notebook's real sizes, with the model, the
// fake service and the whole window running, the window on a virtual X
// display of the benchmark's own (Xvfb), so each frame timed is drawn and
// sent to the display:
//
// - the first show of the FONTES page (a click on its key with the window on
//   ROTEIRO) for 5 000 sources and 5 000 conversations against 50 + 50,
//   timed to the end of the turn of the event loop that drew the page;
// - the same for the PRODUÇÕES page with 5 000 productions against 50;
// - a keystroke in the conversation search at 5 000 conversations, from the
//   key to the frame drawn after it; and, for keys whose answer replaces the
//   rows, from the service's answer to the frame that shows it.
//
// Each first show is timed in a new window, the two sizes taking turns, and
// the medians are compared. The last line is the FONTES ratio (goal at most
// 2); the keystroke's median has a goal of 16 ms, a frame.
//
// Run: build/bench/lists/ListsBench [rounds] (Xvfb must be installed)

#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/Row.h"
#include "Views/Window/SourcesSection.h"

#include "common/Turns.h"
#include "common/ViewsBenchOpening.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>

using namespace MainWindowFixture;
using BenchTurns::median;
using BenchTurns::runUntil;

namespace {

constexpr int big = 5'000;
constexpr int small = 50;

// Notes the end of the first turn of the event loop in which a widget inside
// `within` was painted: a zero timer queued from that paint runs once the
// turn, flush included, is over.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(std::function<QWidget*()> within)
        : m_within(std::move(within))
    {
        qApp->installEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

    bool drawn = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* within = m_within();
            if (widget && within && (widget == within || within->isAncestorOf(widget))) {
                m_queued = true;
                QTimer::singleShot(0, this, [this] { drawn = true; });
            }
        }
        return false;
    }

private:
    std::function<QWidget*()> m_within;
    bool m_queued = false;
};

QList<Conversation> conversationsOf(int count)
{
    QList<Conversation> made;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        Conversation conversation = SessionFixture::conversation(u"c-"_s + QString::number(i));
        conversation.title = u"Conversa %1 sobre o orçamento do semestre"_s.arg(i + 1);
        conversation.updatedAt = now.addSecs(-qint64(i) * 3'607);
        made.append(conversation);
    }
    return made;
}

// A notebook of `count` sources, conversations and productions on the fake
// service, whose conversation search keeps the titles that hold the text.
struct BigNotebook : Window {
    explicit BigNotebook(int count)
    {
        for (int i = 0; i < count; ++i) {
            Source source = SessionFixture::source(
                u"s-"_s + QString::number(i), i % 7 == 3 ? SourceStatus::failed : SourceStatus::ready);
            source.title = u"Relatório %1 da comissão de orçamento"_s.arg(i + 1);
            source.passageCount = 10 + i % 90;
            source.kind = std::array { SourceKind::pdf, SourceKind::text, SourceKind::web, SourceKind::youtube }[i % 4];
            sources.append(source);
            Production made = titled(u"p-"_s + QString::number(i), u"Episódio %1 do orçamento"_s.arg(i + 1),
                i % 3 ? u"podcast"_s : u"monologo"_s);
            made.duration = 300 + i % 900;
            productions.append(made);
        }
        conversations = conversationsOf(count);
        routeNotebook();
        connected({ book });
        settle();
        service.clearRequests();
    }

    // From now on the conversation search answers with the titles that hold
    // the text, each answer made beforehand and held until released: the
    // service's own work stays out of what is timed.
    void holdSearches(const QStringList& texts)
    {
        QHash<QString, FakeResponse> answers;
        for (const QString& text : texts) {
            QList<Conversation> found;
            for (const Conversation& conversation : std::as_const(conversations)) {
                if (conversation.title.contains(text, Qt::CaseInsensitive))
                    found.append(conversation);
            }
            answers.insert(text, answer(found));
        }
        service.route("GET", "/v1/notebooks/nb-1/conversations", [answers](const RecordedRequest& request) {
            const QString text
                = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(u"q"_s, QUrl::FullyDecoded);
            return FakeResponse::held(answers.value(text, FakeResponse::empty(404)));
        });
    }

    // A new window on ROTEIRO.
    bool showWindow()
    {
        root.reset();
        QCoreApplication::processEvents();
        root = std::make_unique<RootView>(environment(), ReporterAssets::shared(), ReporterTab::script);
        root->resize(reviewSize);
        root->show();
        return QTest::qWaitForWindowExposed(root.get()) && runUntil([] { return true; });
    }

    PageKey* key(ReporterTab page) const
    {
        for (PageKey* each : root->pageKeys()) {
            if (each->page() == page)
                return each;
        }
        return nullptr;
    }

    // Milliseconds from a click on the page key to the page drawn, in a new
    // window; negative when it failed.
    double firstShow(ReporterTab page)
    {
        if (!showWindow())
            return -1;
        // Settles what the start left: timers of the face, the first paint.
        QTest::qWait(200);
        PaperPages* paper = root->paper();
        FrameWatch watch([paper] { return paper->shownView(); });
        QElapsedTimer clock;
        clock.start();
        key(page)->click();
        if (!runUntil([&] { return watch.drawn; }))
            return -1;
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        // The frame timed held the rows, not a page still to be filled.
        const bool right = page == ReporterTab::sources
            ? paper->shown() == PaperPages::Shown::lists && !paper->sourcesSection()->rows().isEmpty()
            : paper->shown() == PaperPages::Shown::productions && !paper->productionsSection()->rows().isEmpty();
        return right ? elapsed : -1;
    }
};

struct Keystrokes {
    QList<double> drawn;
    QList<double> answered;
};

// Keys typed into the conversation search, each after the previous one's
// answer was handled.
class Typist {
public:
    explicit Typist(BigNotebook& notebook)
        : m_notebook(notebook)
    {
        QObject::connect(notebook.network.get(), &QNetworkAccessManager::finished, &m_context, [this] { ++m_replies; });
        QObject::connect(&notebook.session(), &NotebookSession::conversationsChanged, &m_context, [this] {
            if (m_waitingForList)
                m_answerFrame.emplace([this] { return m_section; });
        });
    }

    bool ready()
    {
        if (!m_notebook.showWindow())
            return false;
        m_notebook.key(ReporterTab::sources)->click();
        QTest::qWait(300);
        m_section = m_notebook.root->paper()->conversationsSection();
        // The search stands under the 5 000 sources: the page is scrolled to
        // it, as the user would.
        auto* page = qobject_cast<QScrollArea*>(m_notebook.root->paper()->shownView());
        if (!page)
            return false;
        page->ensureWidgetVisible(m_section->searchField());
        m_section->searchField()->setFocus();
        QTest::qWait(100);
        return m_notebook.session().conversations().size() == big;
    }

    // One key, timed to its frame when the list holds all conversations;
    // `listChanges`: the answer replaces the list, whose frame is
    // waited for and timed too; else the answer is only waited for.
    void press(Qt::Key key, const QString& typed, bool listChanges)
    {
        const int replies = m_replies;
        const bool atAll = m_notebook.session().conversations().size() == big;
        m_answerFrame.reset();
        m_waitingForList = listChanges;
        FrameWatch keyFrame([this] { return m_section; });
        QElapsedTimer clock;
        clock.start();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(m_section->searchField(), &down);
        QApplication::sendEvent(m_section->searchField(), &up);
        runUntil([&] { return keyFrame.drawn; });
        const double drawn = double(clock.nsecsElapsed()) / 1e6;
        runUntil([&] { return m_notebook.service.heldCount() > 0; });
        clock.restart();
        m_notebook.service.releaseHeld();
        if (listChanges) {
            runUntil([&] { return m_answerFrame && m_answerFrame->drawn; });
            times.answered << double(clock.nsecsElapsed()) / 1e6;
        } else {
            runUntil([&] { return m_replies > replies; });
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
        }
        if (atAll)
            times.drawn << drawn;
        m_waitingForList = false;
    }

    void type(const QString& text, bool listChanges)
    {
        for (const QChar letter : text)
            press(Qt::Key(letter.toUpper().unicode()), QString(letter), listChanges);
    }
    void erase(qsizetype count, bool listChanges)
    {
        for (qsizetype i = 0; i < count; ++i)
            press(Qt::Key_Backspace, QString(), listChanges);
    }

    Keystrokes times;

private:
    BigNotebook& m_notebook;
    QObject m_context;
    ConversationsSection* m_section = nullptr;
    int m_replies = 0;
    bool m_waitingForList = false;
    std::optional<FrameWatch> m_answerFrame;
};

} // namespace

int main(int argc, char** argv)
{
    const ViewsBenchOpening opened("ListsBench", argc, argv);
    if (!opened.ready())
        return 1;
    QLocale::setDefault(QLocale(u"pt_BR"_s));
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    BigNotebook few(small);
    BigNotebook many(big);
    QList<double> sourcesFew, sourcesMany, productionsFew, productionsMany;
    // A first window of each warms the faces, the fonts and the symbols.
    few.firstShow(ReporterTab::sources);
    many.firstShow(ReporterTab::sources);
    for (int round = 0; round < rounds; ++round) {
        sourcesFew << few.firstShow(ReporterTab::sources);
        sourcesMany << many.firstShow(ReporterTab::sources);
        productionsFew << few.firstShow(ReporterTab::productions);
        productionsMany << many.firstShow(ReporterTab::productions);
    }
    for (const QList<double>* times : { &sourcesFew, &sourcesMany, &productionsFew, &productionsMany }) {
        if (std::any_of(times->cbegin(), times->cend(), [](double ms) { return ms < 0; })) {
            std::fprintf(stderr, "a page did not show\n");
            return 2;
        }
    }
    // Every conversation holds "sobre": the list keeps its 5 000 rows while
    // the word is typed and erased. Then "12" narrows it (to the titles with
    // a 1, then a 12) and erasing widens it again, each answer replacing the
    // rows.
    many.holdSearches({ QString(), u"s"_s, u"so"_s, u"sob"_s, u"sobr"_s, u"sobre"_s, u"1"_s, u"12"_s });
    Typist typist(many);
    if (!typist.ready()) {
        std::fprintf(stderr, "the search did not start\n");
        return 2;
    }
    typist.type(u"sobre"_s, false);
    typist.erase(5, false);
    typist.type(u"12"_s, true);
    typist.erase(2, true);
    const Keystrokes& typed = typist.times;

    const double fontes = median(sourcesMany) / median(sourcesFew);
    std::printf("first show, to the frame drawn (median of %d windows):\n", rounds);
    std::printf("  FONTES     %5d + %5d: %8.2f ms\n", small, small, median(sourcesFew));
    std::printf("  FONTES     %5d + %5d: %8.2f ms\n", big, big, median(sourcesMany));
    std::printf("  PRODUÇÕES  %5d:         %8.2f ms\n", small, median(productionsFew));
    std::printf("  PRODUÇÕES  %5d:         %8.2f ms   (ratio %.2f)\n", big, median(productionsMany),
        median(productionsMany) / median(productionsFew));
    std::printf("search at %d conversations:\n", big);
    std::printf("  key to its frame (%lld keys):    median %7.2f ms, worst %7.2f ms (goal: median under 16 ms)\n",
        qlonglong(typed.drawn.size()), median(typed.drawn),
        *std::max_element(typed.drawn.cbegin(), typed.drawn.cend()));
    std::printf("  answer to its rows drawn (%lld keys): median %7.2f ms, worst %7.2f ms\n",
        qlonglong(typed.answered.size()), median(typed.answered),
        *std::max_element(typed.answered.cbegin(), typed.answered.cend()));
    std::printf("ratio %.2f (goal at most 2)\n", fontes);
    return fontes <= 2 && median(typed.drawn) < 16 ? 0 : 1;
}
