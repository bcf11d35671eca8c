/*
 * Checks that every keyboard stop of the main window, and of each window or sheet it opens, shows
 * a visible focus edge that covers none of what it surrounds. Each test builds a `Window` fixture
 * with sources, conversations, productions and service routes, opens and shows it on one tab, and
 * sets the focus the page needs. It then starts the keys from the notebook picker or from the
 * opened window. `VisibleFocus::walk` then tabs round, grabs each stop, and returns the names it
 * met and the faults it found. The expected names need only be among those met. Routes are set
 * before the requests they answer are made.
 */
#include "DazizivTelemetry/TelemetrySettingsSection.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"
#include "Views/Missions/MissionLogList.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/VisibleFocus.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/Row.h"
#include "Views/Window/SectionHeader.h"
#include "Views/Window/SourcesSection.h"

#include <QListWidget>
#include <QPushButton>

#include <QApplication>

using namespace DazizivUpdater;

using namespace MainWindowFixture;

namespace {

// A script of one chapter and two lines, with one warning of the checks.
ProductionDetail scripted(const Production& listed)
{
    // Begins from the listed production's detail; the single warning is what the script page's "1
    // avisos das checagens" stop counts.
    ProductionDetail made = detailOf(listed);
    made.voices = { ProductionVoice { .role = u"host"_s, .name = u"Ana"_s } };
    made.warnings = { u"O capítulo 1 ficou curto."_s };
    // Every line lasts three units from its start, so lines at 0 and 3 span 0–3 and 3–6, which is
    // why the chapter below ends at 6.
    const auto line = [](const QString& text, double start) {
        return ProductionTurn { .voice = u"host"_s, .kind = u"fala"_s, .text = text, .start = start, .end = start + 3 };
    };
    made.chapters = { ProductionChapter { .unitId = u"u1"_s,
        .title = u"Abertura"_s,
        .start = 0,
        .end = 6,
        .turns = { line(u"Bom dia."_s, 0), line(u"O rio subiu."_s, 3) } } };
    return made;
}

// A deck of one slide with its image suggestion, notes and a citation.
ProductionDetail deck(const Production& listed)
{
    ProductionDetail made = detailOf(listed);
    // The slide's title names the deck page's image-suggestion and notes stops. Its passage q-1 is
    // routed below with source title "Ata de fevereiro", which names the "Citação 1" stop.
    made.deck = ProductionDeck { .markdown = u"# Assembleia"_s,
        .slides = { DeckSlide { .id = u"s1"_s,
            .layout = u"bullets"_s,
            .title = u"O que a assembleia decidiu"_s,
            .body = { u"Orçamento aprovado"_s },
            .artPrompt = u"Uma sala de reuniões cheia"_s,
            .notes = u"Abrir com o resultado da votação."_s,
            .passageIds = { u"q-1"_s } } } };
    return made;
}

// A question and its answer citing a passage.
QList<Message> exchange()
{
    Message question = message(u"m-1"_s, u"c-1"_s, MessageRole::user);
    question.text = u"Quando o rio enche?"_s;
    Message answer = message(u"m-2"_s, u"c-1"_s, MessageRole::assistant);
    answer.text = u"Em março [1]."_s;
    // Ties the marker "[1]" in the answer's text to passage q-1.
    answer.citations = { Citation { 1, u"q-1"_s } };
    return { question, answer };
}

// How long a sheet may take to open on a loaded machine, ms.
constexpr int sheetWait = 20000;

// Gives `key` the focus as Tab would and presses Return on it; false when
// it never took the focus (its window not active).
[[nodiscard]] bool pressByKeys(QAbstractButton* key)
{
    // The tab reason makes the focus count as reached by the keys, as a user's Tab would. The
    // focus only takes once the key's window is active, hence the wait.
    key->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([key] { return key->hasFocus(); }, sheetWait))
        return false;
    // Return on the focused button presses it, so each window below is opened by the keys and not
    // by the mouse.
    QTest::keyClick(key, Qt::Key_Return);
    return true;
}

} // namespace

// Every stop of the main window, Tab after Tab round each of its pages,
// shows the keyboard's focus as a clear edge that lies over none of what it
// surrounds, at one and at twice the density (the test's second run); each
// page's stops side by side without and with the focus, for review.
class VisibleFocusTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    // Audio bytes filled by `setUpWindowTests` and served as production p-1's audio, so the script
    // page's player can become ready.
    QByteArray m_audio;

private Q_SLOTS:
    void initTestCase()
    {
        // Fails the whole run when the test audio can't be made, since the script page's playback
        // stops need it.
        QVERIFY2(setUpWindowTests(m_media, m_audio), "the ffmpeg program could not make the test audio");
    }

    // Each page with the stops it must offer among the ones met.
    void everyStopOfThePage_data()
    {
        // Only these names must be met; the walk may meet more stops without failing.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("offers");
        // Stops shared by every page: the picker, the tabs, the production and export keys, volume
        // and settings.
        const QStringList face { u"Caderno · Caderno de campo"_s, u"FONTES"_s, u"Nova produção"_s, u"Exportar"_s,
            u"Volume"_s, u"Ajustes"_s };
        QTest::newRow("sources") << u"sources"_s
                                 << face + QStringList { u"Adicionar fonte"_s, u"Buscar nas conversas"_s };
        QTest::newRow("script") << u"script"_s
                                << face
                + QStringList { u"Ações da produção"_s, u"1 avisos das checagens"_s, u"Reproduzir"_s,
                      u"Posição da reprodução"_s };
        QTest::newRow("productions") << u"productions"_s << face + QStringList { u"PRODUÇÕES"_s };
        // A mission on its way, on the status line; one finished, its card
        // on the page of productions (with no spinner turning under the
        // grabs).
        QTest::newRow("running") << u"running"_s << face + QStringList { u"FONTES"_s, u"Escrevendo o roteiro"_s };
        // A finished mission gives the productions page its "Ver tudo" card.
        QTest::newRow("finished") << u"finished"_s << face + QStringList { u"PRODUÇÕES"_s, u"Ver tudo"_s };
        QTest::newRow("deck") << u"deck"_s
                              << face
                + QStringList { u"Sugestão de imagem para gerar no Radedavu: O que a assembleia decidiu"_s,
                      u"Notas do apresentador: O que a assembleia decidiu"_s, u"Citação 1: Ata de fevereiro"_s };
        QTest::newRow("conversation") << u"conversation"_s << face + QStringList { u"Pergunte sobre as fontes"_s };
        QTest::newRow("source") << u"source"_s << face + QStringList { u"Fonte s-1"_s, u"Remover fonte"_s };
    }
    void everyStopOfThePage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, offers);
        Window w;
        // Lets the page offer the stops tied to external processing.
        w.book.externalProcessing = true;
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.conversations = { conversation(u"c-1"_s) };
        w.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"t-1"_s, u"s-1"_s) }));
        w.service.route("GET", "/v1/conversations/c-1/messages", answer(exchange()));
        PassageView cited = passageView(u"q-1"_s);
        cited.sourceTitle = u"Ata de fevereiro"_s;
        w.service.route("GET", "/v1/passages/q-1", answer(cited));
        const Production podcast = titled(u"p-1"_s, u"O rio"_s);
        w.addProduction(podcast, scripted(podcast));
        // Served as audio/mp4 so the player of p-1 loads and its playback stops appear on the
        // script page.
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));
        const Production slides = titled(u"p-2"_s, u"Assembleia"_s, u"radedavu"_s);
        w.addProduction(slides, deck(slides));
        w.open();
        // The mission's events are routed and the mission started before the window is shown, so
        // its status is already on screen when the walk begins.
        if (page == u"running"_s || page == u"finished"_s) {
            JobEvent writing = jobEvent(1, JobEventType::actionStarted, u"job-m"_s);
            writing.action = u"roteiro"_s;
            writing.summary = u"Escrevendo o roteiro"_s;
            JobEvent done = jobEvent(2, JobEventType::completed, u"job-m"_s);
            done.summary = u"Pronto"_s;
            w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
            FakeResponse events = page == u"running"_s ? feed({ writing }) : feed({ writing, done });
            // Only the running case keeps the stream open. The finished case ends after the
            // completed event, so `finished()` turns true.
            events.keepOpen = page == u"running"_s;
            w.service.route("GET", "/v1/jobs/job-m/events", events);
            // `startMission` posts to the missions route set above and then reads the job's
            // events.
            w.session().startMission(MissionCreate {});
            if (page == u"running"_s)
                QTRY_VERIFY(w.session().mission() && !w.session().missionSummary().steps().isEmpty());
            else
                QTRY_VERIFY(w.session().mission() && w.session().mission()->finished());
        }

        // The script and deck pages live on the script tab, productions and finished on the
        // productions tab, and every other page on the sources tab.
        const bool onScript = page == u"script"_s || page == u"deck"_s;
        const bool onProductions = page == u"productions"_s || page == u"finished"_s;
        RootView& root = w.show(reviewSize,
            onScript ? ReporterTab::script : (onProductions ? ReporterTab::productions : ReporterTab::sources));
        // The focus on a production, conversation or source picks which page the paper shows on
        // that tab.
        if (page == u"script"_s)
            w.session().setFocus(NotebookFocus::production(u"p-1"_s));
        else if (page == u"deck"_s)
            w.session().setFocus(NotebookFocus::production(u"p-2"_s));
        else if (page == u"conversation"_s)
            w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        else if (page == u"source"_s)
            w.session().setFocus(NotebookFocus::source(u"s-1"_s));
        // The window must be active and hold the keyboard, or the keys sent below reach no widget.
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        // The playback stops depend on the player being ready. Loading audio can be slow, hence
        // the long timeout.
        if (page == u"script"_s)
            QTRY_VERIFY_WITH_TIMEOUT(w.model->player()->ready(), 20000);
        settle();
        // The user is on the keys: from the picker round the whole face.
        root.picker()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(root.picker(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), root.picker());

        // Grabs are named after the page. The row's focus edge is given as one of the edge lines
        // the walk looks for.
        const VisibleFocus::Walk walked
            = VisibleFocus::walk(u"visible-focus-"_s + page, VisibleFocus::edgeLines({ Row::focusEdge }));
        // The failure message lists every stop met, so a renamed or missing stop can be seen at
        // once.
        for (const QString& stop : std::as_const(offers))
            QVERIFY2(walked.met.contains(stop), qPrintable(stop + u" not met in: "_s + walked.met.join(u" | "_s)));
        // At one pixel a unit the counter's bezel and the cap of "Voltar ao
        // início" stand a pixel apart, so the edge's glow between them falls
        // on the cap's outermost pixels: known, until the chassis leaves room
        // there. Any other fault, or this one at twice the density, fails.
        if (ReviewGrab::screenRatio() < 2 && walked.faults.size() == 1
            && walked.faults.first().startsWith(u"Voltar ao início: the edge lies over what was drawn there"_s))
            QEXPECT_FAIL("script", "the counter leaves the button to the start no room for its edge at 1x", Continue);
        // Faults are joined one per line so each stop's problem reads on its own.
        QVERIFY2(walked.faults.isEmpty(), qPrintable(walked.faults.join(u"\n"_s)));
    }

    // Each window and sheet the main window opens, opened by the keys: the
    // stop it gives itself shows its focus at once, before any Tab in it,
    // and so does every stop Tab reaches round it.
    void everyStopOfAnOpenedWindow_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("offers");
        QTest::newRow("settings") << u"settings"_s
                                  << QStringList { u"Endereço do serviço"_s, u"Código de acesso"_s,
                                         u"Salvar e conectar"_s, u"Compartilhar métricas de uso"_s,
                                         u"Chave da ElevenLabs"_s, u"Remover chave do serviço"_s };
        QTest::newRow("feedback") << u"feedback"_s
                                  << QStringList { u"Mensagem de feedback"_s, u"Cancelar"_s,
                                         u"Compartilhar feedback"_s };
        QTest::newRow("mission") << u"mission"_s << QStringList { u"Log da missão"_s };
        QTest::newRow("production") << u"production"_s
                                    << QStringList { u"Fechar"_s, u"Gerenciar"_s, u"Ana"_s, u"Duração"_s,
                                           u"Processamento externo"_s, u"Testar serviço"_s };
        QTest::newRow("voices") << u"voices"_s
                                << QStringList { u"Vozes"_s, u"Nova voz"_s, u"Nome"_s,
                                       u"Buscar por nome, sotaque ou estilo"_s, u"ID da voz na ElevenLabs"_s,
                                       u"Vozes da conta na ElevenLabs"_s, u"Apagar voz"_s, u"Salvar"_s };
        QTest::newRow("link") << u"link"_s << QStringList {};
        QTest::newRow("notebook") << u"notebook"_s << QStringList {};
        QTest::newRow("flow") << u"flow"_s << QStringList {};
    }
    void everyStopOfAnOpenedWindow()
    {
        QFETCH(QString, opened);
        QFETCH(QStringList, offers);
        Window w;
        w.book.externalProcessing = true;
        // A ready source so the sources page is not empty behind the opened windows.
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        // Voices of the book; Ana is also the script's host, shown in the production form.
        w.voices = { voice(u"v-1"_s, u"Ana"_s), voice(u"v-2"_s, u"Bruno"_s) };
        const auto account = [](const QString& id, const QString& name) {
            return AccountVoice { .voiceId = id, .name = name, .previewUrl = u"http://127.0.0.1:9/"_s + id };
        };
        // Account voices for the voices sheet's "Vozes da conta na ElevenLabs" list.
        w.service.route("GET", "/v1/elevenlabs/voices",
            answer(QList { account(u"el-rachel"_s, u"Rachel"_s), account(u"el-v-2"_s, u"Bruna"_s) }));
        const Production podcast = titled(u"p-1"_s, u"O rio"_s);
        w.addProduction(podcast, scripted(podcast));
        w.open();
        // The settings offer the removal of a key the application set.
        w.service.route("GET", "/v1/settings/providers",
            answer(QList { ProviderStatus { .provider = u"elevenlabs"_s, .configured = true, .source = u"app"_s } }));
        // The refresh runs to its end so the provider status is known before the settings open.
        runTask(w.model->refresh());
        AppUpdater updater { u"zozodadi"_s, Zozodadi::makerHost() };
        // The settings and mission log windows are declared to the environment before any key can
        // open them.
        SettingsView::declare(w.environment(), *w.tokens, w.telemetry, updater);
        MissionLogWindow::declare(w.environment());
        // A running mission with one step shows the mission button on the status line; its stream
        // stays open so the button stays.
        if (opened == u"mission"_s) {
            JobEvent writing = jobEvent(1, JobEventType::actionStarted, u"job-m"_s);
            writing.action = u"roteiro"_s;
            writing.summary = u"Escrevendo o roteiro"_s;
            w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
            FakeResponse running = feed({ writing });
            running.keepOpen = true;
            w.service.route("GET", "/v1/jobs/job-m/events", running);
            w.session().startMission(MissionCreate {});
            QTRY_VERIFY(w.session().mission() && !w.session().missionSummary().steps().isEmpty());
        }
        // Only the flow sheet is reached from the script tab, through production p-1's actions
        // menu.
        const bool onScript = opened == u"flow"_s;
        RootView& root = w.show(reviewSize, onScript ? ReporterTab::script : ReporterTab::sources);
        if (onScript)
            w.session().setFocus(NotebookFocus::production(u"p-1"_s));
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        settle();
        // The user is on the keys.
        root.picker()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(root.picker(), Qt::Key_Tab);

        // Branches that leave this null open a separate window, which is then taken as the active
        // one below.
        QWidget* window = nullptr;
        if (opened == u"settings"_s) {
            QVERIFY2(pressByKeys(root.gear()), "the key never took the focus");
        } else if (opened == u"feedback"_s) {
            // Feedback sits inside the settings: the settings open first, then the telemetry
            // section's feedback button is pressed by keys in them.
            QVERIFY2(pressByKeys(root.gear()), "the key never took the focus");
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() && QApplication::activeWindow() != &root, sheetWait);
            QWidget* settings = QApplication::activeWindow();
            QVERIFY(holdsTheKeyboard(settings));
            auto* section = settings->findChild<DazizivTelemetry::TelemetrySettingsSection*>();
            QVERIFY(section);
            QVERIFY2(
                pressByKeys(section->findChild<QPushButton*>(u"feedbackButton"_s)), "the key never took the focus");
            QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(section->feedbackView()), sheetWait);
            window = section->feedbackView();
        } else if (opened == u"mission"_s) {
            QTRY_VERIFY_WITH_TIMEOUT(root.status()->missionButton()->isVisible(), sheetWait);
            QVERIFY2(pressByKeys(root.status()->missionButton()), "the key never took the focus");
        } else if (opened == u"production"_s || opened == u"voices"_s) {
            QVERIFY2(pressByKeys(root.tools()->newProductionButton()), "the key never took the focus");
            QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(root.newProductionSheet()), sheetWait);
            window = root.newProductionSheet();
            if (opened == u"voices"_s) {
                QVERIFY(holdsTheKeyboard(window));
                ProductionForm* form = root.newProductionSheet()->inspector()->form();
                QVERIFY(form);
                // The seventh tab stop of the form is expected to be "Gerenciar". The name check
                // fails first if the order changes, instead of pressing the wrong stop.
                QWidget* manage = form->tabStops()[6];
                QCOMPARE(VisibleFocus::nameOf(manage), u"Gerenciar"_s);
                QVERIFY2(pressByKeys(qobject_cast<QAbstractButton*>(manage)), "the key never took the focus");
                QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(form->voicesSheet()), sheetWait);
                window = form->voicesSheet();
            }
        } else if (opened == u"link"_s) {
            SourcesSection* sources = root.paper()->sourcesSection();
            QVERIFY2(pressByKeys(sources->addButton()), "the key never took the focus");
            // The add menu opens from the key's Return; choosing the link item opens the sheet.
            QVERIFY(choose(openMenu(), SourcesSection::linkItem));
            QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(sources->linkSheet()), sheetWait);
            window = sources->linkSheet();
        } else if (opened == u"flow"_s) {
            ProductionView* page = nullptr;
            QTRY_VERIFY((page = root.paper()->productionView()) && page->actions() && page->actions()->isVisible());
            QVERIFY2(pressByKeys(page->actions()), "the key never took the focus");
            QVERIFY(choose(openMenu(), u"Ver fluxo da missão"_s));
            QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(page->flowSheet()), sheetWait);
            window = page->flowSheet();
        } else {
            // The notebook case: Return on the picker opens its menu, and "Novo caderno…" opens
            // the picker's sheet.
            root.picker()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(root.picker(), Qt::Key_Return);
            QVERIFY(choose(openMenu(), u"Novo caderno…"_s));
            QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(root.picker()->sheet()), sheetWait);
            window = root.picker()->sheet();
        }
        // The settings and mission log come up as their own top-level windows, found as whichever
        // window is active and not the root.
        if (!window) {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() && QApplication::activeWindow() != &root, sheetWait);
            window = QApplication::activeWindow();
        }
        QVERIFY(holdsTheKeyboard(window));
        // The opened window gives itself a focus widget, possibly after it is shown, so the check
        // waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->window() == window, 10000);
        QWidget* first = QApplication::focusWidget();
        // The first stop must show its edge already, before any Tab has moved the focus inside the
        // window.
        QVERIFY2(FocusEdge::shows(first),
            qPrintable(VisibleFocus::nameOf(first) + u" has the focus the window gave it but shows none"_s));
        // Typing a message enables the share key, so the walk meets it as an active stop.
        if (opened == u"feedback"_s) {
            // A message, so that the key that shares it can be pressed.
            QTest::keyClicks(first, u"Ótimo"_s);
            QVERIFY(qobject_cast<DazizivTelemetry::TelemetryFeedbackView*>(window)
                        ->findChild<QPushButton*>(u"share"_s)
                        ->isEnabled());
        }
        // Down on the list opens a persona, whose editor adds the name, search and voice-ID stops
        // the walk must meet.
        if (opened == u"voices"_s) {
            // A persona open, so that its editor's stops are there.
            auto* list = window->findChild<QListWidget*>();
            QVERIFY(list);
            list->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list, Qt::Key_Down);
            QTRY_VERIFY(qobject_cast<VoicesSheet*>(window)->picker());
            settle();
        }

        // The walk starts from the window's own first focus and names its grabs after what was
        // opened.
        const VisibleFocus::Walk walked
            = VisibleFocus::walk(u"visible-focus-"_s + opened, VisibleFocus::edgeLines({ Row::focusEdge }));
        for (const QString& stop : std::as_const(offers))
            QVERIFY2(walked.met.contains(stop), qPrintable(stop + u" not met in: "_s + walked.met.join(u" | "_s)));
        QVERIFY2(walked.faults.isEmpty(), qPrintable(walked.faults.join(u"\n"_s)));
    }
};

// Runs the test class with the program's own main for tests that play sound.
ZOZODADI_SOUND_TEST_MAIN(VisibleFocusTest)
#include "VisibleFocusTest.moc"
