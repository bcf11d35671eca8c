#include "Models/Audio/AudioPlayer.h"
#include "Testing/AccessibilityEvents.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/ChapterHeader.h"
#include "Views/Pages/DeckProductionView.h"
#include "Views/Pages/DisclosureGroup.h"
#include "Views/Pages/NotebookPaneFixture.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Pages/TurnRow.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/PassageLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/Row.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace NotebookPaneFixture;

namespace {

// Lines half a second apart, each spoken for 0.45 s.
constexpr double lineLength = 0.5;
constexpr double spoken = 0.45;

const QStringList sayings { u"Bom dia, e bem-vindos a mais uma conversa sobre o caderno."_s,
    u"[ri] Hoje o assunto é a assembleia de março e o que ficou decidido nela."_s,
    u"Começo pelo orçamento: ele cresce, mas devagar, e isso pesa nas contas do semestre."_s,
    u"E a eleição? [pausa] Ficou para junho, com chapa única até agora."_s,
    u"Certo. Vale lembrar que a ata ainda precisa ser assinada."_s };

// "p-1": three chapters, the second without lines, 26 lines in all, the
// lines timed to the test's audio.
ProductionDetail script(const QString& title = u"Conversa sobre a assembleia de março"_s)
{
    ProductionDetail made = detail(u"p-1"_s, title);
    made.voices = { { u"host"_s, u"anfitrião"_s, u"Ana Lima"_s, u"v1"_s },
        { u"guest"_s, u"coapresentador"_s, u"Bia"_s, u"v2"_s } };
    made.warnings = { u"O capítulo 2 ficou sem falas."_s, u"Uma citação aponta para um trecho removido."_s };
    const QList<qsizetype> lines { 6, 0, 20 };
    double at = 0;
    int n = 0;
    for (qsizetype c = 0; c < lines.size(); ++c) {
        ProductionChapter chapter { .unitId = u"u"_s + QString::number(c),
            .title = QList { u"Abertura"_s, u"Intervalo"_s, u"As decisões da assembleia"_s }[c],
            .start = at };
        for (qsizetype t = 0; t < lines[c]; ++t, ++n) {
            ProductionTurn turn { .voice = n % 2 ? u"guest"_s : u"host"_s,
                .kind = u"fala"_s,
                .text = sayings[n % sayings.size()],
                .start = at,
                .end = at + spoken };
            if (n == 2)
                turn.passageIds = { u"q-1"_s, u"q-2"_s, u"q-3"_s, u"q-4"_s, u"q-5"_s, u"q-6"_s };
            if (n == 4)
                turn.passageIds = { u"q-1"_s };
            chapter.turns.append(turn);
            at += lineLength;
        }
        chapter.end = at;
        made.chapters.append(chapter);
    }
    made.duration = at;
    return made;
}

ProductionView* pageOf(NotebookView& view)
{
    return qobject_cast<ProductionView*>(view.pageView());
}

// The pane opened on the production at the usual size, its script shown;
// null when the script never shows.
ProductionView* showScript(Pane& f)
{
    f.open();
    ProductionView* page = pageOf(f.show(1, QSizeF(760, 420)));
    const bool shown
        = page && QTest::qWaitFor([page] { return page->shown() == ProductionView::Shown::script; }, 10000);
    return shown ? page : nullptr;
}

// Where a row's centre stands against the middle of the visible area.
int offCentre(ProductionView* page, QWidget* row)
{
    QWidget* viewport = page->scrollArea()->viewport();
    return row->mapTo(viewport, row->rect().center()).y() - viewport->height() / 2;
}

} // namespace

// The script page on the real player and the session's audio output
// (scripts/run-tests.sh starts a PulseAudio null sink), with audio made for
// the test and timed to the lines.
class ProductionViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_media;
    QString m_audio;

    // The fixture with "p-1" listed and its detail served, the audio in the
    // player's folder.
    void prepare(Pane& f, const ProductionDetail& served = script())
    {
        f.productions = { production(u"p-1"_s) };
        f.details.insert(u"p-1"_s, served);
        for (int i = 1; i <= 6; ++i) {
            const QString id = u"q-"_s + QString::number(i);
            PassageView passage = passageView(id);
            passage.locator.page = i * 3;
            f.service.route("GET", "/v1/passages/" + id.toUtf8(), answer(passage));
        }
        f.make();
        const QString audio = f.model->audioURL(u"p-1"_s).toLocalFile();
        QDir().mkpath(QFileInfo(audio).path());
        QFile::copy(m_audio, audio);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/ellipsis.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
        m_audio = m_media.filePath(u"p-1.m4a"_s);
        QVERIFY2(TestMedia::makeAac(m_audio, 14, 0.5), "the ffmpeg program could not make the test audio");
    }

    // Every line of the script is one button to a screen reader, whose
    // press taps it, the first line as well as the others. It runs first, so
    // that its first line is the first the program makes: a line named before
    // the lines' accessibility is known would be read as a plain element for
    // as long as it lives.
    void everyLineIsAButton()
    {
        Pane f;
        prepare(f);
        ProductionView* page = showScript(f);
        QVERIFY(page);
        for (const qsizetype line : { 0, 1, 5, 25 }) {
            TurnRow* row = page->row(line);
            QVERIFY(row);
            QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
            QCOMPARE(element->role(), QAccessible::Button);
            QCOMPARE(element->text(QAccessible::Description), u"Toca a partir desta fala"_s);
            QVERIFY(element->actionInterface());
            QSignalSpy tapped(row, &TurnRow::tapped);
            element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(tapped.count(), 1);
        }
    }

    // The warnings' title is a disclosure to a screen reader: a button that
    // is expandable, collapsed and then expanded, told of each turn, whose
    // one action is the press; never a check box that is checked.
    void warningsAreADisclosure()
    {
        Pane f;
        prepare(f);
        ProductionView* page = showScript(f);
        QVERIFY(page);
        auto* warnings = page->script()->entry(0)->findChild<DisclosureGroup*>();
        QVERIFY(warnings);
        QAbstractButton* title = warnings->toggle();
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(title);
        const auto told = [&] {
            const QAccessible::State state = element->state();
            QStringList words;
            if (state.expandable)
                words << u"expandable"_s;
            if (state.expanded)
                words << u"expanded"_s;
            if (state.collapsed)
                words << u"collapsed"_s;
            if (state.checkable)
                words << u"checkable"_s;
            if (state.checked)
                words << u"checked"_s;
            return words.join(u' ');
        };
        QCOMPARE(element->role(), QAccessible::Button);
        QCOMPARE(element->text(QAccessible::Name), u"2 avisos das checagens"_s);
        QCOMPARE(told(), u"expandable collapsed"_s);
        QCOMPARE(element->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });

        // Space with the focus on it, as the keys turn it.
        title->setFocus(Qt::TabFocusReason);
        QTest::keyClick(title, Qt::Key_Space);
        QVERIFY(warnings->isExpanded());
        QCOMPARE(told(), u"expandable expanded"_s);
        QList<AccessibilityEvents::Event> turns = heard.of(QAccessible::StateChanged, title);
        QCOMPARE(turns.size(), 1);
        QVERIFY(turns.last().changed.expanded);
        QVERIFY(turns.last().state.expanded && !turns.last().state.checked);
        QCOMPARE(turns.last().role, QAccessible::Button);

        // And back, by a screen reader's press.
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!warnings->isExpanded());
        QCOMPARE(told(), u"expandable collapsed"_s);
        turns = heard.of(QAccessible::StateChanged, title);
        QCOMPARE(turns.size(), 2);
        QVERIFY(turns.last().changed.collapsed && turns.last().state.collapsed);
    }

    // Title, actions and rule; the warnings collapsed; every chapter with
    // its lines, the empty one taking no line's place; four chips at most,
    // numbered from 1 on each line.
    void scriptLayout_data() { addScaleRows(); }
    void scriptLayout()
    {
        QFETCH(qreal, scale);
        Pane f;
        prepare(f);
        f.open();
        NotebookView& view = f.show(scale);
        QCOMPARE(view.shownPage(), NotebookView::Page::production);
        ProductionView* page = pageOf(view);
        QTRY_COMPARE(page->shown(), ProductionView::Shown::script);
        LazyColumn* column = page->script();
        QCOMPARE(column->count(), 1 + 3 + 26);

        QWidget* header = column->entry(0);
        QVERIFY(header);
        QCOMPARE(page->actions()->toolTip(), u"Ações da produção"_s);
        QCOMPARE(page->actions()->accessibleName(), u"Ações da produção"_s);
        QCOMPARE(page->actions()->size(), QSize(qRound(25 * scale), qRound(25 * scale)));
        // The actions stand centred on the title's first line.
        TextBlock* title = nullptr;
        for (TextBlock* text : header->findChildren<TextBlock*>())
            if (text->text() == script().title)
                title = text;
        QVERIFY(title);
        const QTextBlock firstBlock = title->document()->firstBlock();
        const QRectF firstLine
            = firstBlock.layout()->lineAt(0).rect().translated(firstBlock.layout()->position());
        const qreal lineMiddle = title->viewport()->mapTo(header, firstLine.center().toPoint()).y();
        const qreal actionsMiddle
            = page->actions()->mapTo(header, QPointF(0, page->actions()->height() / 2.0).toPoint()).y();
        QVERIFY2(std::abs(lineMiddle - actionsMiddle) <= 1,
            qPrintable(u"line %1, actions %2"_s.arg(lineMiddle).arg(actionsMiddle)));
        auto* warnings = header->findChild<DisclosureGroup*>();
        QVERIFY(warnings);
        QCOMPARE(warnings->toggle()->text(), u"2 avisos das checagens"_s);
        QVERIFY(!warnings->isExpanded());
        const int collapsed = column->entryHeight(0);
        PaneTesting::click(warnings->toggle());
        QVERIFY(warnings->isExpanded());
        QTRY_VERIFY(column->entryHeight(0) > collapsed);
        QStringList lines;
        for (TextBlock* text : warnings->content()->findChildren<TextBlock*>())
            lines << text->text();
        QCOMPARE(lines, (QStringList { u"· O capítulo 2 ficou sem falas."_s,
                            u"· Uma citação aponta para um trecho removido."_s }));

        // The first heading stands right under the header, the others 28
        // units under the line before; the empty chapter's heading is
        // followed by the next one.
        const auto headingOf = [&](qsizetype entry) {
            return column->build(entry)->findChild<ChapterHeader*>();
        };
        QVERIFY(headingOf(1));
        QCOMPARE(headingOf(1)->y(), 0);
        QCOMPARE(headingOf(8)->y(), qRound(28 * scale));
        QVERIFY(headingOf(9));
        QCOMPARE(column->top(9), column->top(8) + column->entryHeight(8));

        // Rows by flat index: the empty chapter takes no index.
        QCOMPARE(page->row(6)->turn(), script().chapters[2].turns[0]);
        QCOMPARE(page->row(0)->speakerLabel()->text(), u"ANA LIMA"_s);
        QCOMPARE(page->row(1)->speakerLabel()->text(), u"BIA"_s);
        QList<qint64> numbers;
        for (CitationChip* chip : page->row(2)->findChildren<CitationChip*>())
            numbers << chip->citation().n;
        QCOMPARE(numbers, (QList<qint64> { 1, 2, 3, 4 }));
        QCOMPARE(page->row(4)->findChildren<CitationChip*>().size(), 1);
        QVERIFY(page->row(0)->findChildren<CitationChip*>().isEmpty());
        QCOMPARE(page->row(0)->accessibleDescription(), u"Toca a partir desta fala"_s);

        // Only the rows near the view are made.
        QVERIFY2(column->builtCount() < column->count(), qPrintable(QString::number(column->builtCount())));
        ReviewGrab::grab(f.page->paper, u"pane-script-"_s + scaleName(scale));
    }

    // The keys reach a line's chips only once they are named: the focus
    // never lands on a chip still called "trecho", which a screen reader
    // would read before the chip's real name came. Once their passages are
    // here, Tab goes on from the line to its first chip, named.
    void chipsAreNamedBeforeTheKeysReachThem()
    {
        Pane f;
        ProductionDetail served = script();
        // The 21st line (the 15th of the last chapter) cites four passages.
        served.chapters[2].turns[14].passageIds = { u"q-1"_s, u"q-2"_s, u"q-3"_s, u"q-4"_s };
        prepare(f, served);
        QHash<QString, PassageView> passages;
        for (int i = 1; i <= 6; ++i) {
            const QString id = u"q-"_s + QString::number(i);
            passages.insert(id, passageView(id));
            passages[id].locator.page = i * 3;
            // On its way until the test lets it come.
            f.service.route("GET", "/v1/passages/" + id.toUtf8(), FakeResponse::held(answer(passages[id])));
        }
        ProductionView* page = showScript(f);
        QVERIFY(page);
        page->window()->activateWindow();
        QVERIFY(holdsTheKeyboard(page->window()));
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        // The chip that took the focus while it was still called "trecho".
        const auto unnamedFocus = [&] {
            for (const AccessibilityEvents::Event& event : heard.of(QAccessible::Focus)) {
                if (qobject_cast<CitationChip*>(event.object) && event.name.endsWith(u": trecho"_s))
                    return event.name;
            }
            return QString();
        };

        // Down the script to the cited line, off screen until now, and on
        // with Tab at once.
        page->row(0)->setFocus(Qt::TabFocusReason);
        for (int line = 0; line < 20; ++line)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        TurnRow* cited = page->row(20);
        QCOMPARE(QApplication::focusWidget(), cited);
        const QList<CitationChip*> chips = cited->findChildren<CitationChip*>();
        QCOMPARE(chips.size(), 4);
        QVERIFY(!chips[0]->passage());
        QTest::keyClick(cited, Qt::Key_Tab);
        QCOMPARE(unnamedFocus(), QString());

        // The passages come: the chips are named, and the keys reach them.
        QTRY_VERIFY([&] {
            f.service.releaseHeld();
            return std::all_of(chips.begin(), chips.end(), [](const CitationChip* chip) { return chip->passage(); });
        }());
        cited->setFocus(Qt::TabFocusReason);
        heard.clear();
        QTest::keyClick(cited, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chips[0]);
        QVERIFY(!heard.of(QAccessible::Focus, chips[0]).isEmpty());
        QCOMPARE(heard.of(QAccessible::Focus).last().name,
            u"Citação 1: "_s + PassageLabel::shortLabel(passages[u"q-1"_s]));
        QCOMPARE(unnamedFocus(), QString());
    }

    // A click plays from its line; the line heard is marked and kept in the
    // middle while it plays, marked but not followed while paused; "Apagar
    // produção" empties the player before the service is asked.
    void playsFromATappedLine()
    {
        Pane f;
        prepare(f);
        f.service.route("DELETE", "/v1/productions/p-1", FakeResponse::held(FakeResponse::empty(204)));
        ProductionView* page = showScript(f);
        QVERIFY(page);
        AudioPlayer* player = f.model->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 10000);
        QCOMPARE(player->production()->id, u"p-1"_s);
        // At the start the first line is heard, paused or not.
        QCOMPARE(page->markedLine(), std::optional<qsizetype>(0));

        // Scrolled to the line, as a reader would, and clicked in its blank
        // part.
        TurnRow* third = page->row(3);
        page->scrollArea()->verticalScrollBar()->setValue(third->y() - 20);
        PaneTesting::click(third, QPoint(third->width() - 20, third->height() - 6));
        QVERIFY(player->isPlaying());
        QTRY_COMPARE(page->markedLine(), std::optional<qsizetype>(3));
        QVERIFY(third->isCurrent());
        QCOMPARE(third->speakerLabel()->look().colour, Theme::accent);

        // Later lines come to the middle of the view as they are heard.
        QTRY_VERIFY_WITH_TIMEOUT(page->markedLine().value_or(0) >= 12, 8000);
        const qsizetype heard = *page->markedLine();
        TurnRow* current = page->row(heard);
        QVERIFY(current->isCurrent());
        QVERIFY(!third->isCurrent());
        QTRY_VERIFY2(std::abs(offCentre(page, current)) <= 3 || *page->markedLine() != heard,
            qPrintable(QString::number(offCentre(page, current))));
        player->pause();
        ReviewGrab::grab(f.page->paper, u"pane-script-current-line"_s);

        // Paused: a seek moves the mark, not the view.
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(!page->script()->isScrolling());
        const int at = bar->value();
        player->seek(script().turns()[24].start + 0.1);
        QTRY_COMPARE(page->markedLine(), std::optional<qsizetype>(24));
        QTest::qWait(500);
        QCOMPARE(bar->value(), at);
        // A click while paused plays again from that line (the one still in
        // the middle of the view).
        PaneTesting::click(current, QPoint(10, 10));
        QVERIFY(player->isPlaying());
        QTRY_COMPARE(page->markedLine(), std::optional<qsizetype>(heard));
        player->pause();

        // Back at the top, where the actions are, once the view is still.
        QTRY_VERIFY(!page->script()->isScrolling());
        bar->setValue(0);
        PaneTesting::click(page->actions());
        QMenu* menu = page->actions()->menu();
        QVERIFY(choose(menu, u"Apagar produção"_s));
        QVERIFY(!player->production());
        QTRY_COMPARE(f.service.heldCount(), 1);
        QCOMPARE(f.count(u"DELETE /v1/productions/p-1"_s), 1);
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(f.view().shownPage(), NotebookView::Page::conversation);
        QVERIFY(f.session().productions().isEmpty());
    }

    // The service's copy after the local one redraws the page but loads
    // nothing; nor does the page shown again while the player holds it.
    void freshCopyLoadsNothing()
    {
        Pane f;
        prepare(f);
        f.details.clear();
        f.service.route("GET", "/v1/productions/p-1", FakeResponse::held(answer(script(u"Título do serviço"_s))));
        f.account().saveProduction(script(u"Título guardado"_s));
        f.routeNotebook();
        f.routeCheck({ f.book });
        runTask(f.model->refresh());
        NotebookView& view = f.show();
        ProductionView* page = pageOf(view);
        QTRY_COMPARE(page->shown(), ProductionView::Shown::script);
        const auto title = [&] { return page->script()->entry(0)->findChild<TextBlock*>()->text(); };
        QCOMPARE(title(), u"Título guardado"_s);
        AudioPlayer* player = f.model->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 10000);
        QSignalSpy loads(player, &AudioPlayer::loadingChanged);

        QTRY_COMPARE(f.service.heldCount(), 1);
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(title(), u"Título do serviço"_s);
        f.page->paper->hide();
        f.page->paper->show();
        settle();
        QVERIFY(player->ready());
        QCOMPARE(loads.count(), 0);
    }

    // A reader down the script keeps their place when the page is drawn at
    // another scale and when a fresh copy of the production comes: the line
    // at the top of the view stays there, as far into it as it was.
    void keepsTheReadersPlace_data()
    {
        QTest::addColumn<bool>("rescale");
        QTest::newRow("drawn larger") << true;
        QTest::newRow("fresh copy") << false;
    }
    void keepsTheReadersPlace()
    {
        QFETCH(bool, rescale);
        Pane f;
        prepare(f);
        f.details.clear();
        f.service.route("GET", "/v1/productions/p-1", FakeResponse::held(answer(script(u"Título do serviço"_s))));
        f.account().saveProduction(script(u"Título guardado"_s));
        f.routeNotebook();
        f.routeCheck({ f.book });
        runTask(f.model->refresh());
        NotebookView& view = f.show();
        ProductionView* page = pageOf(view);
        QTRY_COMPARE(page->shown(), ProductionView::Shown::script);
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        constexpr qsizetype reading = 10;
        const int before = page->row(reading)->height();
        bar->setValue(page->row(reading)->y() + before / 3);
        settle();
        QVERIFY2(bar->value() == page->row(reading)->y() + before / 3, "the script is too short to scroll that far");

        if (rescale) {
            f.page->canvas.resize(qCeil(1536 * 1.5), qCeil(1024 * 1.5));
            QTRY_VERIFY(page->row(reading)->height() > before * 1.3);
        } else {
            QTRY_COMPARE(f.service.heldCount(), 1);
            QCOMPARE(f.service.releaseHeld(), 1);
            QTRY_COMPARE(page->detail() ? page->detail()->title : QString(), u"Título do serviço"_s);
        }
        settle();
        TurnRow* line = page->row(reading);
        const qreal into = qreal(page->scrollArea()->verticalScrollBar()->value() - line->y()) / line->height();
        QVERIFY2(into >= 0.25 && into <= 0.42,
            qPrintable(u"the view's top is %1 of the way into the line"_s.arg(into)));
    }

    // While its window is resized the deck page keeps what it shows, laid
    // out at each new size, and is built anew at the new scale once the
    // sizes stop coming: once for a window dragged through sizes, not at
    // each of them (every build makes all the cards in view).
    void aResizedDeckIsBuiltOnceItRests()
    {
        Pane f;
        ProductionDetail deck = detail(u"p-1"_s, u"Apresentação"_s);
        deck.format = u"radedavu"_s;
        deck.deck
            = ProductionDeck { .markdown = u"# Um"_s, .slides = { DeckSlide { .id = u"1"_s, .title = u"Um"_s } } };
        prepare(f, deck);
        f.open();
        NotebookView& view = f.show();
        ProductionView* page = pageOf(view);
        QTRY_COMPARE(page->shown(), ProductionView::Shown::deck);
        const QPointer<DeckProductionView> first = page->deckPage();
        for (const qreal scale : { 1.1, 1.2, 1.3, 1.4 }) {
            f.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
            QCOMPARE(page->deckPage(), first.data());
        }
        QTRY_VERIFY(page->deckPage() != first.data());
        // Its actions, 28 units, at the last scale (1.4).
        QCOMPARE(page->deckPage()->actions()->size(), QSize(39, 39));
    }

    // A detail the service cannot give, with no copy kept: the spinner stays
    // while nothing can load, and the page is asked for again when the
    // connection is saved and checked anew, or when the production is chosen
    // again in the list.
    void aDetailThatCouldNotLoadIsAskedAgain_data()
    {
        QTest::addColumn<bool>("byCheck");
        QTest::newRow("connection checked again") << true;
        QTest::newRow("production chosen again") << false;
    }
    void aDetailThatCouldNotLoadIsAskedAgain()
    {
        QFETCH(bool, byCheck);
        Pane f;
        prepare(f);
        f.details.clear();
        f.service.route("GET", "/v1/productions/p-1", FakeResponse::close());
        f.open();
        NotebookView& view = f.show();
        ProductionsSection list(f.environment());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ProductionView* page = pageOf(view);
        const auto asked = [&] {
            int count = 0;
            for (const RecordedRequest& request : f.service.requests())
                count += request.path() == "/v1/productions/p-1" && !request.repeated;
            return count;
        };
        QCOMPARE(f.session().focus(), NotebookFocus::production(u"p-1"_s));
        settle(300);
        QCOMPARE(page->shown(), ProductionView::Shown::waiting);
        const int before = asked();

        f.service.route("GET", "/v1/productions/p-1", answer(script()));
        if (byCheck) {
            runTask(f.model->saveConnection(f.address(), token));
        } else {
            QCOMPARE(list.rows().size(), 1);
            QTest::mouseClick(list.rows().at(0), Qt::LeftButton, {}, QPoint(2, 2));
        }
        QTRY_COMPARE(page->shown(), ProductionView::Shown::script);
        QCOMPARE(asked(), before + 1);
        QCOMPARE(f.session().productionDetail()->id, u"p-1"_s);

        // Shown, it is not asked for again by either.
        runTask(f.model->refresh());
        QTest::mouseClick(list.rows().at(0), Qt::LeftButton, {}, QPoint(2, 2));
        settle();
        QCOMPARE(asked(), before + 1);
    }

    // A page belongs to the session of the account it was opened in. When a
    // new address is saved the model hands out the new account's player
    // before it lets the old session go: the old page gives that player
    // nothing, so neither the new host is asked for the old account's audio
    // nor does it land in the new account's folder.
    void aPageOfAnAccountLeftLoadsNothing()
    {
        Pane f;
        prepare(f);
        QFile audio(m_audio);
        QVERIFY(audio.open(QIODevice::ReadOnly));
        const FakeResponse served = FakeResponse::text(200, audio.readAll(), "audio/mp4");
        const QString oldCopy = f.model->audioURL(u"p-1"_s).toLocalFile();
        QVERIFY(QFile::remove(oldCopy));
        const QByteArray audioPath = "/v1/productions/p-1/audio";
        f.service.route("GET", audioPath, served);
        f.open();
        NotebookView& view = f.show();
        QTRY_COMPARE(pageOf(view)->shown(), ProductionView::Shown::script);
        // The page's own account gives the audio.
        QTRY_COMPARE(f.count(u"GET "_s + QString::fromLatin1(audioPath)), 1);
        QTRY_VERIFY(QFile::exists(oldCopy));

        FakeService moved;
        const auto route = [&](const QByteArray& path, const FakeResponse& response) { moved.route("GET", path, response); };
        route("/v1/access", answer(serviceInfo()));
        route("/v1/notebooks", answer(QList { f.book }));
        route("/v1/models", answer(QList<RoleModel>()));
        route("/v1/voices", answer(QList<Voice>()));
        route("/v1/settings/providers", answer(QList<ProviderStatus>()));
        route("/v1/notebooks/nb-1/sources", answer(QList<Source>()));
        route("/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        route("/v1/notebooks/nb-1/productions", answer(QList<Production>()));
        route(audioPath, served);
        AudioPlayer* left = f.model->player();
        runTask(f.model->saveConnection(moved.url().toString(), u"outra conta"_s));
        QVERIFY(f.model->player() != left);
        settle(300);

        for (const RecordedRequest& request : moved.requests())
            QVERIFY2(request.path() != audioPath, request.target.constData());
        QCOMPARE(f.model->player()->production(), std::nullopt);
        QVERIFY(!QFile::exists(f.account(moved.url().toString(), u"outra conta"_s).productionsDirectory() + u"/p-1.m4a"_s));
        QVERIFY(!QFile::exists(f.model->audioURL(u"p-1"_s).toLocalFile()));
    }

    // Without a detail: the spinner alone, and nothing for the player; a
    // deck: the deck page, and the player empties itself.
    void waitingAndDeck()
    {
        Pane f;
        prepare(f);
        f.details.clear();
        f.service.route("GET", "/v1/productions/p-1", FakeResponse::held(answer(script())));
        f.open();
        NotebookView& view = f.show();
        ProductionView* page = pageOf(view);
        QCOMPARE(page->shown(), ProductionView::Shown::waiting);
        QVERIFY(page->findChild<Spinner*>() && page->findChild<Spinner*>()->isVisible());
        QVERIFY(!page->actions());
        QVERIFY(!f.model->player()->production());
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(page->shown(), ProductionView::Shown::script);
        QTRY_VERIFY_WITH_TIMEOUT(f.model->player()->production(), 5000);

        ProductionDetail deck = detail(u"p-2"_s, u"Apresentação"_s);
        deck.format = u"radedavu"_s;
        deck.deck = ProductionDeck { .markdown = u"# Um"_s, .slides = { DeckSlide { .id = u"1"_s, .title = u"Um"_s } } };
        f.service.route("GET", "/v1/productions/p-2", answer(deck));
        f.session().setFocus(NotebookFocus::production(u"p-2"_s));
        QTRY_COMPARE(page->shown(), ProductionView::Shown::deck);
        QVERIFY(page->deckPage());
        QVERIFY(!page->script());
        // Built while the page shows, the deck takes the page's size before
        // it shows: its texts are laid out unbroken (for their size hints)
        // and at the width they show at, and not first at the size a new
        // widget has, its title a letter to a line.
        QTRY_VERIFY(page->deckPage()->slides()->builtCount() == 2);
        QCoreApplication::processEvents();
        const QList<TextBlock*> texts = page->deckPage()->findChildren<TextBlock*>();
        QVERIFY(!texts.isEmpty());
        for (const TextBlock* text : texts)
            QVERIFY2(text->measure().layouts() <= 2 * text->document()->blockCount(), qPrintable(text->text()));
        QTRY_VERIFY(!f.model->player()->production());
    }
};

ZOZODADI_SOUND_TEST_MAIN(ProductionViewTest)
#include "ProductionViewTest.moc"
