#include "Testing/TestMedia.h"
#include "Views/Shared/VisibleFocus.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/Row.h"

#include <QApplication>

using namespace MainWindowFixture;

namespace {

// A script of one chapter and two lines, with one warning of the checks.
ProductionDetail scripted(const Production& listed)
{
    ProductionDetail made = detailOf(listed);
    made.voices = { ProductionVoice { .role = u"host"_s, .name = u"Ana"_s } };
    made.warnings = { u"O capítulo 1 ficou curto."_s };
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
    answer.citations = { Citation { 1, u"q-1"_s } };
    return { question, answer };
}

} // namespace

// Every stop of the main window, Tab after Tab round each of its pages,
// shows the keyboard's focus as a clear edge that lies over none of what it
// surrounds, at one and at twice the density (the test's second run); each
// page's stops side by side without and with the focus, for review.
class VisibleFocusTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QByteArray m_audio;

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
        const QString path = m_media.filePath(u"p-1.m4a"_s);
        QVERIFY2(TestMedia::makeAac(path, 12, 0.5), "the ffmpeg program could not make the test audio");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_audio = file.readAll();
    }

    // Each page with the stops it must offer among the ones met.
    void everyStopOfThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("offers");
        const QStringList face { u"Caderno · Caderno de campo"_s, u"FONTES"_s, u"Nova produção"_s, u"Exportar"_s,
            u"Volume"_s, u"Ajustes"_s };
        QTest::newRow("sources") << u"sources"_s
                                 << face + QStringList { u"Adicionar fonte"_s, u"Buscar nas conversas"_s };
        QTest::newRow("script") << u"script"_s
                                << face
                + QStringList { u"Ações da produção"_s, u"1 avisos das checagens"_s, u"Reproduzir"_s,
                      u"Posição da reprodução"_s };
        QTest::newRow("productions") << u"productions"_s << face + QStringList { u"PRODUÇÕES"_s };
        QTest::newRow("deck") << u"deck"_s
                              << face
                + QStringList { u"Sugestão de imagem para gerar no Radedavu"_s, u"Notas do apresentador"_s };
        QTest::newRow("conversation") << u"conversation"_s << face + QStringList { u"Pergunte sobre as fontes"_s };
        QTest::newRow("source") << u"source"_s << face + QStringList { u"Fonte s-1"_s, u"Remover fonte"_s };
    }
    void everyStopOfThePage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, offers);
        Window w;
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
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));
        const Production slides = titled(u"p-2"_s, u"Assembleia"_s, u"radedavu"_s);
        w.addProduction(slides, deck(slides));
        w.open();

        const bool onScript = page == u"script"_s || page == u"deck"_s;
        RootView& root = w.show(reviewSize,
            onScript ? ReporterTab::script
                     : (page == u"productions"_s ? ReporterTab::productions : ReporterTab::sources));
        if (page == u"script"_s)
            w.session().setFocus(NotebookFocus::production(u"p-1"_s));
        else if (page == u"deck"_s)
            w.session().setFocus(NotebookFocus::production(u"p-2"_s));
        else if (page == u"conversation"_s)
            w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        else if (page == u"source"_s)
            w.session().setFocus(NotebookFocus::source(u"s-1"_s));
        root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        if (page == u"script"_s)
            QTRY_VERIFY_WITH_TIMEOUT(w.model->player()->ready(), 20000);
        settle();
        // The user is on the keys: from the picker round the whole face.
        root.picker()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(root.picker(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), root.picker());

        const VisibleFocus::Walk walked
            = VisibleFocus::walk(u"visible-focus-"_s + page, VisibleFocus::edgeLines({ Row::focusEdge }));
        for (const QString& stop : std::as_const(offers))
            QVERIFY2(walked.met.contains(stop), qPrintable(stop + u" not met in: "_s + walked.met.join(u" | "_s)));
        QVERIFY2(walked.faults.isEmpty(), qPrintable(walked.faults.join(u"\n"_s)));
    }
};

QTEST_MAIN(VisibleFocusTest)
#include "VisibleFocusTest.moc"
