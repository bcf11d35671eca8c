/*
 * Checks the notebook pane's pure decisions: page choice, cue splitting, speaker names, flat turn
 * indexes, citation numbers and the description, summary and heading texts, all without showing a
 * widget. Each pair of slots follows Qt Test's data-driven pattern: the `_data` slot declares
 * typed columns and named rows, and the matching slot fetches one row and compares it against a
 * static function of the view classes. The helpers in the anonymous namespace build the smallest
 * model values those functions need, with fixed ids and texts so only the varied field matters.
 */
#include "Models/Audio/AudioPlayer.h"
#include "Text/SafeSubscript.h"
#include "Views/Pages/ChapterHeader.h"
#include "Views/Pages/DeckColumnView.h"
#include "Views/Pages/DeckProductionView.h"
#include "Views/Pages/DeckSlideCard.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Pages/TurnRow.h"
#include "Views/Shared/SpokenText.h"

#include <QTest>

using namespace Zozodadi;
using Page = NotebookView::Page;
using Kind = NotebookFocus::Kind;
using Run = SpokenText::Run;

// These declarations let the four types serve as table columns; without them `QTest::addColumn`
// and `QFETCH` do not compile for these types.
Q_DECLARE_METATYPE(NotebookView::Page)
Q_DECLARE_METATYPE(NotebookFocus::Kind)
Q_DECLARE_METATYPE(QList<SpokenText::Run>)
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// Run is built as text plus a flag; `plain` sets the flag false and `cue` sets it true, so
// expected rows read as sequences of plain and cue stretches.
Run plain(const QString& text)
{
    return { text, false };
}

Run cue(const QString& text)
{
    return { text, true };
}

// The spoken text is always the same; only the voice and the passage ids vary, since `speaker`
// reads the voice as a role and `chipNumbers` reads the ids.
ProductionTurn line(const QString& voice, QList<QString> passageIds = {})
{
    return { .voice = voice, .text = QStringLiteral("fala"), .passageIds = std::move(passageIds) };
}

// `roleLabel` repeats the role and `voiceId` is "v-" plus the role, so two voices with one role
// share a `voiceId`, as in the "a role twice" row.
ProductionVoice voice(const QString& role, const QString& name)
{
    return { .role = role, .roleLabel = role, .name = name, .voiceId = QStringLiteral("v-") + role };
}

// The turns are `lines` copies of one turn with voice "a" and no times; a count of 0 gives an
// empty chapter, which the flat-index rows rely on.
ProductionChapter chapter(qsizetype lines)
{
    return { .title = QStringLiteral("Capítulo"), .turns = QList<ProductionTurn>(lines, line(QStringLiteral("a"))) };
}

// The id, title and origin are fixed. `error` defaults to no value, which `failureMessage` treats
// differently from an empty string.
Source source(SourceKind kind, SourceStatus status, qint64 passages = 0, std::optional<QString> error = {})
{
    return { .id = QStringLiteral("s-1"),
        .kind = kind,
        .title = QStringLiteral("Fonte"),
        .origin = QStringLiteral("https://exemplo.org/ata"),
        .status = status,
        .error = std::move(error),
        .passageCount = passages };
}

// Keeps only each citation's `n`, in order, so expected chip numbers can be compared as plain
// lists.
QList<qint64> numbers(const QList<Citation>& citations)
{
    QList<qint64> result;
    for (const Citation& citation : citations)
        result.append(citation.n);
    return result;
}

// A reader's character made of a letter and a combining accent: one cluster,
// two code points.
QString decomposed(int count)
{
    // For example, `decomposed(2)` holds four code points but only two clusters.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("e\u0301");
    return text;
}

} // namespace

// The notebook pane's decisions, each read from a table of the cases that
// matter: which page shows, how a spoken line is cut into cues, who speaks,
// where a line stands, how chips are numbered, what the description and
// summary lines say.
class NotebookPaneRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Read together, the rows say the first-run page shows whenever nothing is selected or no
    // session is open, whatever the focus; otherwise source and production focus get their own
    // pages, and both conversation kinds share the conversation page.
    void pageSwitch_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("session");
        QTest::addColumn<Kind>("focus");
        QTest::addColumn<Page>("page");
        QTest::newRow("nothing selected, focus on a production of an earlier session")
            << false << true << Kind::production << Page::firstRun;
        QTest::newRow("nothing selected, no session") << false << false << Kind::newConversation << Page::firstRun;
        QTest::newRow("selected, session not open") << true << false << Kind::source << Page::firstRun;
        QTest::newRow("source") << true << true << Kind::source << Page::source;
        QTest::newRow("production") << true << true << Kind::production << Page::production;
        QTest::newRow("conversation") << true << true << Kind::conversation << Page::conversation;
        QTest::newRow("new conversation") << true << true << Kind::newConversation << Page::conversation;
    }
    void pageSwitch()
    {
        QFETCH(bool, selected);
        QFETCH(bool, session);
        QFETCH(Kind, focus);
        QFETCH(Page, page);
        // `page` is a static function of three values, so the switch is tested without building a
        // view.
        QCOMPARE(NotebookView::page(selected, session, focus), page);
    }

    // Cues are counted in the characters a reader sees; a regular
    // expression over code points would take 40 decomposed accents (80 code
    // points) for too many and 41 of them (82) for too many too, and the
    // other way round for none.
    void cues_data()
    {
        // The rows fix the rules of a cue: a bracket pair with at least one character inside and
        // at most 40 clusters between the brackets; anything else, including an unclosed bracket,
        // stays in the surrounding plain run.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Run>>("runs");
        QTest::newRow("no brackets") << QStringLiteral("Bom dia a todos.")
                                     << QList { plain(QStringLiteral("Bom dia a todos.")) };
        QTest::newRow("empty") << QString() << QList<Run>();
        QTest::newRow("middle") << QStringLiteral("Pois [ri] então.")
                                << QList { plain(QStringLiteral("Pois ")), cue(QStringLiteral("[ri]")),
                                       plain(QStringLiteral(" então.")) };
        QTest::newRow("adjacent") << QStringLiteral("[pausa][suspira] Bem.")
                                  << QList { cue(QStringLiteral("[pausa]")), cue(QStringLiteral("[suspira]")),
                                         plain(QStringLiteral(" Bem.")) };
        QTest::newRow("whole line") << QStringLiteral("[aplausos]") << QList { cue(QStringLiteral("[aplausos]")) };
        QTest::newRow("empty brackets") << QStringLiteral("a [] b") << QList { plain(QStringLiteral("a [] b")) };
        QTest::newRow("unclosed") << QStringLiteral("a [sem fim") << QList { plain(QStringLiteral("a [sem fim")) };
        QTest::newRow("40 decomposed accents")
            << QStringLiteral("x [") + decomposed(40) + QStringLiteral("]")
            << QList { plain(QStringLiteral("x ")), cue(QStringLiteral("[") + decomposed(40) + QStringLiteral("]")) };
        QTest::newRow("41 decomposed accents")
            << QStringLiteral("[") + decomposed(41) + QStringLiteral("]")
            << QList { plain(QStringLiteral("[") + decomposed(41) + QStringLiteral("]")) };
        QTest::newRow("41 plain letters") << QStringLiteral("[") + QString(41, u'a') + QStringLiteral("]")
                                          << QList { plain(QStringLiteral("[") + QString(41, u'a') + QStringLiteral("]")) };
        // The 41-letter bracket is no cue, but the scan goes on past it, so its text and the
        // following space join one plain run and the later "[ok]" is still a cue.
        QTest::newRow("a cue after a bracket that stays open")
            << QStringLiteral("[") + QString(41, u'a') + QStringLiteral("] [ok]")
            << QList { plain(QStringLiteral("[") + QString(41, u'a') + QStringLiteral("] ")),
                   cue(QStringLiteral("[ok]")) };
        // With two openings before one close, the cue starts at the earlier bracket and keeps
        // both.
        QTest::newRow("two openings, one close") << QStringLiteral("[[ab]") << QList { cue(QStringLiteral("[[ab]")) };
        QTest::newRow("a line break inside")
            << QStringLiteral("a [ri\nalto] b")
            << QList { plain(QStringLiteral("a ")), cue(QStringLiteral("[ri\nalto]")), plain(QStringLiteral(" b")) };
        // The combining accent attaches to the bracket, forming one cluster, so that cluster is no
        // opening bracket.
        QTest::newRow("a bracket with an accent of its own is no bracket")
            << QStringLiteral("[\u0301x]") << QList { plain(QStringLiteral("[\u0301x]")) };
    }
    void cues()
    {
        QFETCH(QString, text);
        QFETCH(QList<Run>, runs);
        // Besides matching the expected runs, the runs joined back must equal the input, so the
        // split never drops or repeats a character; for empty input both sides are empty.
        const QList<Run> found = SpokenText::runs(text);
        QCOMPARE(found, runs);
        QString joined;
        for (const Run& run : found)
            joined += run.text;
        QCOMPARE(joined, text);
    }

    // The speaker is the name of the first voice whose role matches the line's voice, in upper
    // case; with no match it falls back to the first voice's name, and with no voices at all to
    // the line's own voice.
    void speaker_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QList<ProductionVoice>>("voices");
        QTest::addColumn<QString>("shown");
        const QList<ProductionVoice> three { voice(QStringLiteral("host"), QStringLiteral("Ana")),
            voice(QStringLiteral("guest"), QStringLiteral("Bia")),
            voice(QStringLiteral("third"), QStringLiteral("Caio Mendes")) };
        QTest::newRow("third role") << QStringLiteral("third") << three << QStringLiteral("CAIO MENDES");
        QTest::newRow("no role matches: the first voice") << QStringLiteral("narrador") << three << QStringLiteral("ANA");
        QTest::newRow("no voices: the line's own voice") << QStringLiteral("narrador") << QList<ProductionVoice>()
                                                          << QStringLiteral("NARRADOR");
        QTest::newRow("a role twice: the first") << QStringLiteral("host")
                                                 << QList { voice(QStringLiteral("host"), QStringLiteral("Ana")),
                                                        voice(QStringLiteral("host"), QStringLiteral("Outra")) }
                                                 << QStringLiteral("ANA");
    }
    void speaker()
    {
        QFETCH(QString, role);
        QFETCH(QList<ProductionVoice>, voices);
        QFETCH(QString, shown);
        ProductionDetail detail;
        detail.voices = voices;
        // `line(role)` stores the role in the turn's voice field, which is what the lookup matches
        // against.
        QCOMPARE(TurnRow::speaker(line(role), detail), shown);
    }

    // `element` returns the value at a valid index and no value for a negative index, an index
    // equal to the size, or any index into an empty list.
    void safeSubscript()
    {
        const QList<int> three { 1, 2, 3 };
        QCOMPARE(element(three, 2), std::optional(3));
        QCOMPARE(element(three, -1), std::nullopt);
        QCOMPARE(element(three, 3), std::nullopt);
        QCOMPARE(element(QList<int>(), 0), std::nullopt);
    }

    // The page's flat index and the player's current line must agree, also
    // past an empty chapter.
    void flatIndexMatchesThePlayersLine_data()
    {
        // The lines column holds a turn count per chapter; chapter and turn are indexes into it,
        // and flat is the expected position among all turns. For { 3, 2 }, chapter 1, turn 1: 3
        // turns before it plus 1 gives 4.
        QTest::addColumn<QList<qint64>>("lines"); // lines per chapter
        QTest::addColumn<qint64>("chapter");
        QTest::addColumn<qint64>("turn");
        QTest::addColumn<qint64>("flat");
        QTest::newRow("first line") << QList<qint64> { 3, 2 } << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("second chapter") << QList<qint64> { 3, 2 } << qint64(1) << qint64(1) << qint64(4);
        QTest::newRow("past an empty chapter") << QList<qint64> { 2, 0, 3 } << qint64(2) << qint64(0) << qint64(2);
        QTest::newRow("last line after two empty chapters")
            << QList<qint64> { 0, 0, 4 } << qint64(2) << qint64(3) << qint64(3);
    }
    void flatIndexMatchesThePlayersLine()
    {
        QFETCH(QList<qint64>, lines);
        QFETCH(qint64, chapter);
        QFETCH(qint64, turn);
        QFETCH(qint64, flat);
        ProductionDetail detail;
        // Each turn lasts one second and is followed by a one-second gap, so a time half a second
        // after a start falls inside exactly one turn. In { 3, 2 } the turn at flat 4 spans 8 to 9
        // and is looked up at 8.5.
        double at = 0;
        for (qint64 count : lines) {
            ProductionChapter made = ::chapter(count);
            for (ProductionTurn& each : made.turns) {
                each.start = at;
                each.end = at + 1;
                at += 2;
            }
            detail.chapters.append(made);
        }
        QCOMPARE(ProductionView::flatIndex(detail, chapter, turn), flat);
        // The rows only name existing turns, so these subscripts stay in range; an empty chapter
        // is only ever skipped over.
        const ProductionTurn& spoken = detail.chapters[chapter].turns[turn];
        const std::optional<::AudioPlayer::CurrentTurn> current
            = ::AudioPlayer::turnAt(detail.turns(), spoken.start + 0.5);
        QVERIFY(current);
        QCOMPARE(current->index, flat);
    }

    // A line numbers its chips by position, up to four, even when an id repeats; a slide numbers
    // every id and gives a repeated id the number of its first use, so "a", "b", "a" give 1, 2, 3
    // on a line and 1, 2, 1 on a slide.
    void chipNumbers_data()
    {
        QTest::addColumn<QList<QString>>("ids");
        QTest::addColumn<QList<qint64>>("line");
        QTest::addColumn<QList<qint64>>("slide");
        QTest::newRow("none") << QList<QString>() << QList<qint64>() << QList<qint64>();
        QTest::newRow("a passage first and third") << QList<QString> { u"a"_qs, u"b"_qs, u"a"_qs }
                                                   << QList<qint64> { 1, 2, 3 } << QList<qint64> { 1, 2, 1 };
        QTest::newRow("six ids: a line shows four")
            << QList<QString> { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs } << QList<qint64> { 1, 2, 3, 4 }
            << QList<qint64> { 1, 2, 3, 4, 5, 6 };
    }
    void chipNumbers()
    {
        QFETCH(QList<QString>, ids);
        QFETCH(QList<qint64>, line);
        QFETCH(QList<qint64>, slide);
        QCOMPARE(numbers(TurnRow::citations(::line(QStringLiteral("a"), ids))), line);
        const QList<Citation> onSlide = DeckSlideCard::citations(ids);
        QCOMPARE(numbers(onSlide), slide);
        // The slide's citations also keep each id at its position, which needs exactly one
        // citation per id.
        for (qsizetype i = 0; i < onSlide.size(); ++i)
            QCOMPARE(onSlide[i].passageId, ids[i]);
    }

    // The passage count appears only when the source is ready, always with the plural word; while
    // processing or after failing it is left out. A conversation source shows a fixed label
    // instead of its origin.
    void descriptionLine_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("line");
        QTest::newRow("ready pdf") << source(SourceKind::pdf, SourceStatus::ready, 12)
                                   << QStringLiteral("PDF · 12 trechos · https://exemplo.org/ata");
        QTest::newRow("one passage is still plural") << source(SourceKind::text, SourceStatus::ready, 1)
                                                     << QStringLiteral("Texto · 1 trechos · https://exemplo.org/ata");
        QTest::newRow("web page being read") << source(SourceKind::web, SourceStatus::processing, 7)
                                             << QStringLiteral("Página web · https://exemplo.org/ata");
        QTest::newRow("failed video") << source(SourceKind::youtube, SourceStatus::failed, 7)
                                      << QStringLiteral("Vídeo do YouTube · https://exemplo.org/ata");
        QTest::newRow("conversation being read") << source(SourceKind::conversation, SourceStatus::processing)
                                                 << QStringLiteral("Conversa enviada às fontes");
        QTest::newRow("ready conversation") << source(SourceKind::conversation, SourceStatus::ready, 4)
                                            << QStringLiteral("Conversa enviada às fontes · 4 trechos");
    }
    void descriptionLine()
    {
        QFETCH(Source, source);
        QFETCH(QString, line);
        QCOMPARE(SourceDetailView::meta(source), line);
    }

    void failureMessage()
    {
        // Three cases: no error value gives a general message, an empty error gives an empty text,
        // and any other error is shown as given.
        QCOMPARE(SourceDetailView::failureMessage(source(SourceKind::pdf, SourceStatus::failed)),
            QStringLiteral("A leitura falhou."));
        QCOMPARE(SourceDetailView::failureMessage(source(SourceKind::pdf, SourceStatus::failed, 0, QString())),
            QString());
        QCOMPARE(SourceDetailView::failureMessage(
                     source(SourceKind::pdf, SourceStatus::failed, 0, QStringLiteral("Arquivo protegido."))),
            QStringLiteral("Arquivo protegido."));
    }

    // Duration shows as minutes and seconds, with fractions dropped and minutes never folded into
    // hours: 425 s is 7:05, and 3725.9 s keeps 3725 = 62 × 60 + 5, so 62:05.
    void deckSummary_data()
    {
        QTest::addColumn<qint64>("slides");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("line");
        QTest::newRow("12 slides, 425 s") << qint64(12) << 425.0
                                          << QStringLiteral("Radedavu · 12 slides · 7:05 estimados pelas notas");
        QTest::newRow("no slides") << qint64(0) << 0.0
                                   << QStringLiteral("Radedavu · 0 slides · 0:00 estimados pelas notas");
        QTest::newRow("an hour and more") << qint64(1) << 3725.9
                                          << QStringLiteral("Radedavu · 1 slides · 62:05 estimados pelas notas");
    }
    void deckSummary()
    {
        QFETCH(qint64, slides);
        QFETCH(double, duration);
        QFETCH(QString, line);
        ProductionDetail detail;
        detail.duration = duration;
        // Only the slide count matters to the summary, so default slides suffice.
        detail.deck = ProductionDeck { .slides = QList<DeckSlide>(slides) };
        QCOMPARE(DeckProductionView::summary(detail), line);
    }

    // Only the exact layout "bullets" prefixes body items with a bullet; other layouts, including
    // "Bullets" in another case, join the items with a blank line alone. Column items join with
    // one line break each, and a break inside an item stays without a bullet.
    void slideTexts()
    {
        DeckSlide slide { .layout = QStringLiteral("bullets"), .body = { u"Um"_qs, u"Dois"_qs } };
        QCOMPARE(DeckSlideCard::bodyText(slide), QStringLiteral("• Um\n\n• Dois"));
        QCOMPARE(DeckSlideCard::visualCaption(slide), QStringLiteral("Diagrama ASCII"));
        slide.layout = QStringLiteral("mermaid");
        QCOMPARE(DeckSlideCard::bodyText(slide), QStringLiteral("Um\n\nDois"));
        QCOMPARE(DeckSlideCard::visualCaption(slide), QStringLiteral("Diagrama Mermaid"));
        slide.layout = QStringLiteral("Bullets");
        QCOMPARE(DeckSlideCard::bodyText(slide), QStringLiteral("Um\n\nDois"));

        QCOMPARE(DeckColumnView::itemsText({ u"Prós"_qs, { u"a"_qs, u"b\nc"_qs, u"d"_qs } }),
            QStringLiteral("• a\n• b\nc\n• d"));
        QCOMPARE(DeckColumnView::itemsText({ u"Vazia"_qs, {} }), QString());
    }

    void chapterHeading()
    {
        // Numbers under 10 get a leading zero; wider numbers are not cut. A length drops its
        // fraction (85.9 − 10 = 75.9 gives 1:15), and an end before the start shows 0:00. The
        // warnings title has no singular form.
        QCOMPARE(ChapterHeader::numberText(1), QStringLiteral("01 ·"));
        QCOMPARE(ChapterHeader::numberText(12), QStringLiteral("12 ·"));
        QCOMPARE(ChapterHeader::numberText(100), QStringLiteral("100 ·"));
        QCOMPARE(ChapterHeader::lengthText({ .start = 10, .end = 85.9 }), QStringLiteral("1:15"));
        QCOMPARE(ChapterHeader::lengthText({ .start = 30, .end = 20 }), QStringLiteral("0:00"));
        QCOMPARE(ProductionView::warningsTitle(1), QStringLiteral("1 avisos das checagens"));
    }

    void notebookName()
    {
        // Spaces and tabs go from both ends, and a name of only these becomes an empty string.
        QCOMPARE(NewNotebookSheet::trimmedName(QStringLiteral("  Aula \t")), QStringLiteral("Aula"));
        QCOMPARE(NewNotebookSheet::trimmedName(QStringLiteral(" \t ")), QString());
        // Only spaces and tabs are trimmed: a line break is part of the name.
        QCOMPARE(NewNotebookSheet::trimmedName(QStringLiteral("\nAula ")), QStringLiteral("\nAula"));
    }
};

// No application object is created here, so these tests may only call static functions and build
// plain values; making a widget in this file would fail.
QTEST_APPLESS_MAIN(NotebookPaneRulesTest)
#include "NotebookPaneRulesTest.moc"
