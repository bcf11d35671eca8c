#include "Testing/EndsLikeTheProgram.h"
#include "Testing/StallWatch.h"
#include "Testing/TestMedia.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/ProductionTesting.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Styles/ReporterCapStyle.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/SectionHeader.h"
#include "Views/Window/SourcesSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <ctime>

using namespace MainWindowFixture;
using ProductionTesting::button;

namespace {

QRectF keyFrame(ReporterTab tab)
{
    return QRectF(960 + 183 * int(tab), 80, 179, 47);
}

// Milliseconds from its making to the first paint of a widget of type W,
// -1 while none was painted.
template <class W> class FirstPaint : public QObject {
public:
    FirstPaint()
        : m_start(StallWatch::threadMs())
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    // The GUI thread's own time on the processor up to the first paint: on
    // a busy machine the clock also runs while other programs have it.
    qint64 at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (at < 0 && event->type() == QEvent::Paint && qobject_cast<W*>(watched))
            at = StallWatch::threadMs() - m_start;
        return false;
    }

private:
    qint64 m_start;
};

// The processor time of the whole process, every thread's, in milliseconds.
qint64 processMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The visible widget of type W in the window.
template <class W> W* shown(QWidget* root)
{
    for (W* found : root->findChildren<W*>())
        if (found->isVisible())
            return found;
    return nullptr;
}

} // namespace

// The whole main window driven as a user drives it, on the fake service,
// the real models and the session's audio output (scripts/run-tests.sh
// starts a PulseAudio null sink); and the window in its states, for review.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QByteArray m_audio;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(setUpWindowTests(m_media, m_audio), "the ffmpeg program could not make the test audio");
    }

    void theWholeWindow()
    {
        Window w;
        w.book.externalProcessing = true;
        const Notebook other = notebook(u"nb-2"_s, u"Rio"_s);
        w.service.route("GET", "/v1/notebooks/nb-2/sources", answer(QList<Source>()));
        w.service.route("GET", "/v1/notebooks/nb-2/conversations", answer(QList<Conversation>()));
        w.service.route("GET", "/v1/notebooks/nb-2/productions", answer(QList<Production>()));

        Source link = source(u"s-1"_s, SourceStatus::processing, u"job-s"_s);
        link.kind = SourceKind::web;
        link.title = u"Cheias do rio"_s;
        Source read = link;
        read.status = SourceStatus::ready;
        read.passageCount = 7;
        w.service.route("GET", "/v1/notebooks/nb-1/sources",
            QList<FakeResponse> { answer(QList<Source>()), answer(QList { read }) });
        w.service.route("POST", "/v1/notebooks/nb-1/sources/url", answer(link));
        w.service.route("GET", "/v1/jobs/job-s/events",
            feed({ jobEvent(1, JobEventType::started, u"job-s"_s), jobEvent(2, JobEventType::completed, u"job-s"_s) },
                400));
        w.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        const Conversation talk = conversation(u"c-1"_s);
        w.service.route(
            "POST", "/v1/notebooks/nb-1/conversations", answer(exchange(talk, u"m-1"_s, std::optional(u"m-2"_s))));
        w.service.route("GET", "/v1/conversations/c-1/messages", answer(QList<Message>()));

        // One voice, for a monologue.
        w.routeCheck(QList { other, w.book }, QList { voice(u"v-1"_s, u"Ana"_s) });
        AppModel& model = w.make();
        RootView& root = w.show();
        QCOMPARE(root.status()->dot()->toolTip(), u"Modo local · serviço desconectado"_s);
        Zozodadi::Testing::runTask(model.refresh());
        settle();
        QCOMPARE(root.status()->dot()->toolTip(), u"Serviço conectado"_s);
        QCOMPARE(root.picker()->titleText(), u"Rio"_s);

        // Pick the notebook.
        w.click(root.picker());
        QVERIFY(choose(openMenu(), u"Caderno de campo"_s));
        QCOMPARE(model.selectedNotebookID(), std::optional(notebookID));
        settle();
        QCOMPARE(root.paper()->welcomeHeading()->text(), u"Caderno de campo"_s);

        // Add a link: the row reads "lendo…" until the reading job ends.
        w.click(w.centreOf(keyFrame(ReporterTab::sources)));
        SourcesSection* sources = root.paper()->sourcesSection();
        w.click(sources->addButton());
        QVERIFY(choose(openMenu(), SourcesSection::linkItem));
        QTRY_VERIFY(sources->linkSheet() && sources->linkSheet()->isVisible());
        AddLinkSheet* sheet = sources->linkSheet();
        ProductionTesting::type(sheet->field(), u"https://exemplo.org/cheias"_s);
        ProductionTesting::click(sheet->addButton());
        QTRY_VERIFY(!sources->linkSheet());
        // The new source is the focus: the pane shows it; back to the lists.
        QTRY_VERIFY(root.sourceDetail());
        w.click(root.tools()->backButton());
        QTRY_COMPARE(sources->rows().size(), 1);
        QCOMPARE(sources->rows()[0]->content().detail.value_or(QString()), u"lendo…"_s);
        QTRY_COMPARE_WITH_TIMEOUT(sources->rows()[0]->content().detail.value_or(QString()), u"7 trechos"_s, 5000);

        // Ask a question in a new conversation.
        w.session().setFocus(NotebookFocus::newConversation());
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::notebook);
        Composer* composer = nullptr;
        QTRY_VERIFY((composer = shown<Composer>(&root)));
        ProductionTesting::type(composer->field(), u"Quando o rio enche?"_s);
        ProductionTesting::click(composer->sendButton());
        QTRY_COMPARE(w.session().focus(), NotebookFocus::conversation(u"c-1"_s));
        QCOMPARE(w.count(u"POST /v1/notebooks/nb-1/conversations"_s), 1);

        // Start a production from the sheet and follow it in the status line.
        w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
        JobEvent writing = jobEvent(1, JobEventType::actionStarted, u"job-m"_s);
        writing.summary = u"Escrevendo o roteiro"_s;
        w.service.route(
            "GET", "/v1/jobs/job-m/events", feed({ writing, jobEvent(2, JobEventType::completed, u"job-m"_s) }, 600));
        const Production made = titled(u"p-1"_s, u"O rio e as cheias"_s, u"monologo"_s);
        ProductionDetail madeDetail = detailOf(made);
        madeDetail.duration = 12;
        w.service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList { made }));
        w.service.route("GET", "/v1/productions/p-1", answer(madeDetail));
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));

        // The link sheet gone, the window is the active one again.
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        QTest::keyClick(&root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(root.newProductionSheet() && root.newProductionSheet()->isVisible());
        InspectorView* inspector = root.newProductionSheet()->inspector();
        for (FormatTile* tile : inspector->tiles())
            if (tile->format().label() == u"Monólogo"_s)
                ProductionTesting::click(tile);
        QTRY_VERIFY(inspector->form());
        QPushButton* ana = nullptr;
        for (QPushButton* key : inspector->findChildren<QPushButton*>())
            if (key->isVisible() && key->accessibleName().contains(u"Ana"_s))
                ana = key;
        ProductionTesting::click(ana);
        QPushButton* produce = button<QPushButton>(inspector, u"Produzir monólogo"_s);
        QVERIFY(produce);
        QVERIFY2(produce->isEnabled(), qPrintable(produce->toolTip()));
        ProductionTesting::click(produce);
        QTRY_COMPARE(root.status()->shownLeading().text, u"Produção em andamento"_s);
        QVERIFY(root.status()->missionButton()->isVisible());
        QTest::keyClick(root.newProductionSheet(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(root.status()->shownLeading().text, u"Escrevendo o roteiro"_s, 5000);

        // The production done, ROTEIRO shows it and the deck plays it.
        QTRY_COMPARE_WITH_TIMEOUT(w.session().focus(), NotebookFocus::production(u"p-1"_s), 5000);
        QVERIFY(!root.status()->missionButton()->isVisible());
        QCOMPARE(root.tab(), ReporterTab::script);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::production);
        AudioPlayer* player = model.player();
        QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 10000);
        QVERIFY2(player->error().isEmpty(), qPrintable(player->error()));
        auto* counter = root.transport()->findChild<ReporterCounter*>();
        QCOMPARE(counter->time(), 0.0);
        w.click(w.centreOf(ReporterTransport::playKeyFrame));
        QTRY_VERIFY(player->isPlaying());
        // Sound plays in real time; a loaded machine may start it late.
        QTRY_VERIFY_WITH_TIMEOUT(counter->time() > 0.5, 30000);
        ReviewGrab::grabOnScreen(&root, u"main-window-road-playing"_s);
        w.click(w.centreOf(ReporterTransport::playKeyFrame));
        QTRY_VERIFY(!player->isPlaying());

        // Export the script through the save panel: exact Markdown.
        QTemporaryDir target;
        w.panels.saveAnswers = { target.filePath(u"roteiro.md"_s) };
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
        QFile script(target.filePath(u"roteiro.md"_s));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QCOMPARE(script.readAll(), QByteArray("# O rio e as cheias\n"));
        // And the audio, now in the archive, into a folder nobody may write.
        w.panels.saveAnswers = { u"/proc/O rio e as cheias.m4a"_s };
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Áudio (.m4a)…"_s));
        QTRY_VERIFY(root.exportAlert() && root.exportAlert()->isVisible());
        QCOMPARE(root.exportAlert()->text(), u"Não foi possível exportar"_s);
        ProductionTesting::click(button<QPushButton>(root.exportAlert(), u"OK"_s));
        QTRY_VERIFY(!root.exportAlert());

        // Delete the notebook through the confirmation.
        w.service.route("DELETE", "/v1/notebooks/nb-1", FakeResponse::empty(204));
        w.click(root.picker());
        QVERIFY(choose(openMenu(), u"Apagar caderno…"_s));
        QTRY_VERIFY(root.picker()->confirmation() && root.picker()->confirmation()->isVisible());
        ProductionTesting::click(button<QPushButton>(root.picker()->confirmation(), u"Apagar caderno"_s));
        QTRY_COMPARE(model.notebooks().size(), 1);
        QCOMPARE(model.selectedNotebookID(), std::optional(u"nb-2"_s));
        QCOMPARE(root.picker()->titleText(), u"Rio"_s);
        QVERIFY(!player->production());
        QCOMPARE(root.tab(), ReporterTab::script);
    }

    // The whole window idle, playing, loading and failed, written for review
    // (also at twice the density: see the test's second run).
    void windowStatesForReview_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("idle") << u"idle"_s;
        QTest::newRow("playing") << u"playing"_s;
        QTest::newRow("loading") << u"loading"_s;
        QTest::newRow("error") << u"error"_s;
    }
    void windowStatesForReview()
    {
        QFETCH(QString, state);
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.sources[0].passageCount = 12;
        Production listed = titled(u"p-1"_s, u"O rio e as cheias"_s);
        ProductionDetail full = detailOf(listed);
        full.duration = 12;
        full.voices = { ProductionVoice {
                            .role = u"host"_s, .roleLabel = u"Apresentação"_s, .name = u"Ana"_s, .voiceId = u"v-1"_s },
            ProductionVoice {
                .role = u"guest"_s, .roleLabel = u"Convidado"_s, .name = u"Bruno"_s, .voiceId = u"v-2"_s } };
        full.chapters = { ProductionChapter { .unitId = u"u-1"_s,
            .title = u"Abertura"_s,
            .start = 0,
            .end = 12,
            .turns = { ProductionTurn { .voice = u"host"_s,
                           .kind = u"fala"_s,
                           .text = u"Quando o rio enche, a cidade inteira muda de lugar."_s,
                           .start = 0,
                           .end = 6 },
                ProductionTurn { .voice = u"guest"_s,
                    .kind = u"fala"_s,
                    .text = u"E volta, devagar, quando a água baixa."_s,
                    .start = 6,
                    .end = 12 } } } };
        w.addProduction(listed, full);
        if (state == u"loading")
            w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::stall());
        else if (state == u"error")
            w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, "não é áudio", "audio/mp4"));
        else
            w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));
        w.open();
        RootView& root = w.show(reviewSize);
        AudioPlayer* player = w.model->player();
        if (state == u"loading") {
            QTRY_VERIFY(player->loading());
        } else if (state == u"error") {
            QTRY_VERIFY_WITH_TIMEOUT(!player->error().isEmpty(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 10000);
        }
        if (state == u"playing") {
            w.click(w.centreOf(ReporterTransport::playKeyFrame));
            // Sound plays in real time; a loaded machine may start it late.
            QTRY_VERIFY_WITH_TIMEOUT(player->time() > 2, 30000);
            // Needle up, play key lit.
            const QAbstractButton* key
                = qobject_cast<QAbstractButton*>(root.childAt(w.centreOf(ReporterTransport::playKeyFrame)));
            QVERIFY(key && ReporterCapStyle::isLit(key));
        }
        settle(300);
        ReviewGrab::grabOnScreen(&root, u"main-window-"_s + state);
        if (state == u"playing")
            player->pause();
    }

    // A notebook of 100 000 sources, as large as users keep, opens at once:
    // its list is read off the GUI thread, whole. Its sources' page shows at
    // once too, and a key typed into the conversation search under them is
    // drawn at once: the rows are made only near the view.
    void aNotebookOf100000SourcesOpens()
    {
        Window w;
        for (int i = 0; i < 100000; ++i) {
            Source made = source(u"s-%1"_s.arg(i), SourceStatus::ready);
            made.title = u"Relatório anual de sustentabilidade e governança corporativa, volume %1"_s.arg(i);
            made.origin = u"https://repositorio.example.org/documentos/relatorios/2023/volume-%1.pdf"_s.arg(i);
            w.sources << made;
        }
        w.routeNotebook();
        // The work of every thread of the process, the fake service's
        // included, not the clock: other programs share the machine.
        const qint64 before = processMs();
        w.openRouted();
        RootView& root = w.show();
        const qint64 opened = processMs() - before;
        qInfo("opened in %lld ms of processor time", opened);
        QCOMPARE(w.session().sources(), w.sources);
        QCOMPARE(root.paper()->welcomeHeading()->text(), w.book.title);
        QVERIFY2(opened < 5000, qPrintable(QString::number(opened)));

        FirstPaint<SourceRow> listed;
        w.click(w.centreOf(keyFrame(ReporterTab::sources)));
        QTRY_VERIFY(listed.at >= 0);
        QCOMPARE(root.paper()->shown(), PaperPages::Shown::lists);
        SourcesSection* section = root.paper()->sourcesSection();
        QCOMPARE(section->list()->count(), 100000);
        QVERIFY(section->rows().size() < 100);
        QCOMPARE(section->rows().first()->source(), w.sources.first());

        // The search stands under the sources: the page is scrolled to it,
        // as the user would.
        QLineEdit* search = root.paper()->conversationsSection()->searchField();
        qobject_cast<QScrollArea*>(root.paper()->shownView())->ensureWidgetVisible(search);
        search->setFocus();
        settle();
        QCOMPARE(section->rows().last()->source(), w.sources.last());
        FirstPaint<QLineEdit> typed;
        QTest::keyClick(search, Qt::Key_R, Qt::NoModifier);
        QTRY_VERIFY(typed.at >= 0);
        QCOMPARE(search->text(), u"r"_s);
        qInfo("the sources' page drawn in %lld ms, a key of the search in %lld ms", listed.at, typed.at);
        QVERIFY2(listed.at < 1000, qPrintable(QString::number(listed.at)));
        QVERIFY2(typed.at < 250, qPrintable(QString::number(typed.at)));
    }
};

ZOZODADI_SOUND_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
