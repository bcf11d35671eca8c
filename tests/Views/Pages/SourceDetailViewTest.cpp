/*
 * Qt Test cases that drive SourceDetailView through a NotebookPaneFixture Pane. Each test routes
 * fake service answers, focuses one source in the session and shows the notebook view. It then
 * inspects the detail page's state, its description line, its content widget and its lazy passage
 * column. Steps that wait on asynchronous answers or layout use the QTRY_ macros, and several
 * tests grab the paper through ReviewGrab at one or more scales. The helpers in the anonymous
 * namespace find the detail page, build passages of source s-1 and collect a row's label texts.
 */
#include "Views/Chat/ConversationView.h"
#include "Views/Pages/NotebookPaneFixture.h"
#include "Views/Pages/PassageRow.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/TextBlock.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

using namespace NotebookPaneFixture;
using State = SourceDetailView::State;

namespace {

// The qobject_cast yields null whenever the shown page is not a SourceDetailView, for instance
// once a removal has handed the pane to the chat, so callers check the result before using it.
SourceDetailView* detailOf(NotebookView& view)
{
    return qobject_cast<SourceDetailView*>(view.pageView());
}

// Every passage made here belongs to source "s-1". Passing derived as true gives the row that
// readingThenReady expects to carry the AI synthesis label instead of a place in the source.
Passage passageAt(const QString& id, qint64 ordinal, Locator locator, const QString& text, bool derived = false)
{
    return { .id = id, .sourceId = u"s-1"_s, .ordinal = ordinal, .text = text, .locator = locator, .derived = derived };
}

// findChildren searches recursively, so labels nested at any depth in the row are collected in
// child order. Only QLabel texts are gathered, so the exact-list comparisons depend on which
// QLabels a row holds.
QStringList labelsOf(QWidget* row)
{
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

// The detail of the focused source: its reading followed from the progress
// row to the passages, its failure, its removal, and what it looks like.
class SourceDetailViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fails before any test runs if the bundle lacks its icons, because the grabs and the
        // symbol checks rely on them. The fonts are registered before any view lays out text.
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/doc.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // A source being read shows the progress row; when its job ends, the
    // reloaded list says it is ready and its passages come under it.
    void readingThenReady_data() { addScaleRows(); }
    // Runs once for each row that addScaleRows adds; scale multiplies the expected spacing and
    // width below.
    void readingThenReady()
    {
        QFETCH(qreal, scale);
        Pane f;
        Source reading = source(u"s-1"_s, SourceStatus::processing, u"j-1"_s);
        reading.title = u"Ata da assembleia geral de março, com a pauta, as votações e os encaminhamentos"_s;
        Source ready = reading;
        ready.status = SourceStatus::ready;
        ready.passageCount = 3;
        // The list says "processing" until the reading's job has ended.
        bool jobEnded = false;
        // The lambda captures jobEnded by reference, so flipping it later changes what the next
        // reload returns without routing the endpoint again.
        f.service.route("GET", "/v1/notebooks/nb-1/sources",
            [&](const RecordedRequest&) { return answer(QList { jobEnded ? ready : reading }); });
        // The held response withholds the job's completed event until releaseHeld, which leaves
        // time to check the processing state first.
        f.service.route("GET", "/v1/jobs/j-1/events",
            FakeResponse::held(feed({ jobEvent(1, JobEventType::completed, u"j-1"_s) })));
        // The first passage has only a page, the second a page and a section, and the third no
        // locator at all and is derived. They are expected to read "página 4", "página 12 ·
        // Encaminhamentos" and "trecho" in turn.
        Locator page;
        page.page = 4;
        Locator section;
        section.section = u"Encaminhamentos"_s;
        section.page = 12;
        f.service.route("GET", "/v1/sources/s-1/passages",
            answer(QList { passageAt(u"q-1"_s, 1, page,
                               u"A assembleia abriu às dezenove horas com a leitura da ata anterior, aprovada sem "
                               u"ressalvas. Em seguida a tesouraria apresentou o balanço do trimestre."_s),
                passageAt(u"q-2"_s, 12, section, u"Ficou decidido que a próxima assembleia será em junho."_s),
                passageAt(u"q-3"_s, 104, {}, u"Resumo: orçamento aprovado, eleição marcada."_s, true) }));
        f.connected({ f.book });
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show(scale);
        SourceDetailView* detail = detailOf(view);
        QVERIFY(detail);
        QCOMPARE(detail->state(), State::processing);
        // While processing, the description carries no passage count; it gains "3 trechos" from
        // passageCount once the source is ready.
        QCOMPARE(detail->descriptionLine()->fullText(), u"PDF · s-1.pdf"_s);
        QVERIFY(labelsOf(detail->content()).contains(u"Lendo a fonte e dividindo em trechos…"_s));
        QVERIFY(detail->removeButton()->isVisible());
        ReviewGrab::grab(f.page->paper, u"pane-source-reading-"_s + scaleName(scale));

        // Waits until the events request is actually pending; released any earlier, releaseHeld
        // would find nothing held and return 0.
        QTRY_COMPARE(f.service.heldCount(), 1);
        // Set before the release, so the reload that follows the completed event already gets the
        // ready copy.
        jobEnded = true;
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(detail->state(), State::ready);
        QCOMPARE(detail->descriptionLine()->fullText(), u"PDF · 3 trechos · s-1.pdf"_s);
        QTRY_VERIFY(detail->passages() && detail->passages()->count() == 3);
        LazyColumn* passages = detail->passages();
        QCOMPARE(passages->builtCount(), 3);
        auto* first = qobject_cast<PassageRow*>(passages->entry(0));
        auto* last = qobject_cast<PassageRow*>(passages->entry(2));
        QCOMPARE(labelsOf(first), QStringList { u"página 4"_s });
        QCOMPARE(labelsOf(qobject_cast<PassageRow*>(passages->entry(1))),
            QStringList { u"página 12 · Encaminhamentos"_s });
        QCOMPARE(labelsOf(last), (QStringList { u"trecho"_s, u"síntese da IA, sem fonte original"_s }));
        QCOMPARE(last->textView()->text(), u"Resumo: orçamento aprovado, eleição marcada."_s);
        // Rows stand 18 units apart, their texts at most 680 units wide.
        QCOMPARE(passages->top(1) - (passages->top(0) + passages->entryHeight(0)), qRound(18 * scale));
        QVERIFY(first->textView()->width() <= qRound(680 * scale));
        // Ordinals of different widths end on the same edge.
        const auto ordinalEnd = [](PassageRow* row) {
            auto* ordinal = row->findChild<EqualDigitsLine*>();
            // Gives the right edge of the ordinal in the row's own coordinates, using the first
            // EqualDigitsLine found in the row.
            return ordinal->mapTo(row, ordinal->rect().topRight()).x();
        };
        // The ordinals are 1 and 104, one digit against three, yet both must end at the same x.
        QCOMPARE(ordinalEnd(first), ordinalEnd(last));
        ReviewGrab::grab(f.page->paper, u"pane-source-ready-"_s + scaleName(scale));
    }

    // The failure pane says what the service said, "A leitura falhou." only
    // without a text; a source no longer listed shows only that it is gone.
    void failedAndRemoved()
    {
        Pane f;
        // Source error is optional, since value() is read below. silent keeps whatever source()
        // gives, and empty holds a present but empty text. Per the checks, silent shows the
        // fallback "A leitura falhou." while empty shows an empty message.
        Source silent = source(u"s-1"_s, SourceStatus::failed);
        Source empty = source(u"s-2"_s, SourceStatus::failed);
        empty.error = QString();
        Source said = source(u"s-3"_s, SourceStatus::failed);
        said.error = u"O arquivo está protegido por senha."_s;
        said.kind = SourceKind::conversation;
        f.sources = { silent, empty, said };
        f.open();
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show();
        // The content is read anew on each call because refocusing may put a new widget in its
        // place.
        const auto failure = [&] { return qobject_cast<EmptyState*>(detailOf(view)->content()); };
        QCOMPARE(detailOf(view)->state(), State::failed);
        QCOMPARE(failure()->title(), u"Não foi possível ler"_s);
        QCOMPARE(failure()->symbol(), u"exclamationmark.triangle"_s);
        QCOMPARE(failure()->message(), u"A leitura falhou."_s);
        f.session().setFocus(NotebookFocus::source(u"s-2"_s));
        QCOMPARE(failure()->message(), QString());
        f.session().setFocus(NotebookFocus::source(u"s-3"_s));
        QCOMPARE(failure()->message(), said.error.value());
        // A conversation source's description has no file name part, unlike the "PDF · s-1.pdf"
        // form.
        QCOMPARE(detailOf(view)->descriptionLine()->fullText(), u"Conversa enviada às fontes"_s);
        settle();
        ReviewGrab::grab(f.page->paper, u"pane-source-failed"_s);

        // s-9 is absent from f.sources, so the page reports removed and offers no remove button.
        f.session().setFocus(NotebookFocus::source(u"s-9"_s));
        SourceDetailView* gone = detailOf(view);
        QCOMPARE(gone->state(), State::removed);
        QVERIFY(!gone->removeButton());
        auto* removed = qobject_cast<EmptyState*>(gone->content());
        QCOMPARE(removed->title(), u"Fonte removida"_s);
        QCOMPARE(removed->message(), u"Volte à lista na aba Fontes e escolha outra fonte."_s);
        QCOMPARE(removed->symbol(), u"doc"_s);
        // Centred in the whole height.
        const auto middle = [&] { return removed->mapTo(gone, QPoint()).y() + removed->height() / 2; };
        // Allows 2 pixels of difference. QTRY retries because the layout may not have settled at
        // the first check.
        QTRY_VERIFY2(std::abs(middle() - gone->height() / 2) <= 2, qPrintable(QString::number(middle())));
        ReviewGrab::grab(f.page->paper, u"pane-source-removed"_s);
    }

    // "Remover fonte" asks the service once per press; the removed source
    // leaves the pane to the chat.
    void removeTheSource()
    {
        Pane f;
        f.sources = { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready) };
        // 204 answers the delete with no body.
        f.service.route("DELETE", "/v1/sources/s-1", FakeResponse::empty(204));
        f.open();
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show();
        PaneTesting::click(detailOf(view)->removeButton());
        // The delete is asynchronous, so the test waits for the view to switch to the conversation
        // page.
        QTRY_COMPARE(view.shownPage(), NotebookView::Page::conversation);
        QVERIFY(qobject_cast<ConversationView*>(view.pageView()));
        // Exactly one DELETE for one press, and the session keeps only s-2.
        QCOMPARE(f.count(u"DELETE /v1/sources/s-1"_s), 1);
        QCOMPARE(f.session().sources().size(), 1);
    }

    // A long address keeps the line to one line, shortened in its middle; a
    // long title stops after two lines.
    void longTextsKeepTheirPlace()
    {
        Pane f;
        Source web = source(u"s-1"_s, SourceStatus::processing);
        web.kind = SourceKind::web;
        // The 120 'a' characters make the address far wider than a 620-wide window can show,
        // forcing elision in the middle.
        web.origin = u"https://www.exemplo.org.br/noticias/2024/05/01/"_s + QString(120, u'a') + u"/fim-da-pagina"_s;
        web.title = u"Uma página com um título tão longo que não cabe em duas linhas da coluna de detalhes da fonte "
                    u"escolhida, por mais larga que ela seja nesta janela de testes"_s;
        f.sources = { web };
        f.open();
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        // The window is drawn at scale 1 and a size of 620 by 400.
        NotebookView& view = f.show(1, QSizeF(620, 400));
        SourceDetailView* detail = detailOf(view);
        ElidedLabel* line = detail->descriptionLine();
        QCOMPARE(line->fullText(), u"Página web · "_s + web.origin);
        QVERIFY(line->text().startsWith(u"Página web · https://www.exemplo"_s));
        QVERIFY(line->text().contains(u'…'));
        QVERIFY(line->text().endsWith(u"fim-da-pagina"_s));
        // The elided text must fit the label's current width.
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        // Two title lines, the description 6 units under them (or under the
        // button, should it reach lower).
        const int titleLine = QFontMetrics(Theme::title(30)).height();
        QPushButton* remove = detail->removeButton();
        const int rowBottom = std::max(12 + 2 * titleLine, remove->geometry().bottom() + 1);
        QVERIFY2(std::abs(line->y() - (rowBottom + 6)) <= 1, qPrintable(QString::number(line->y())));
        // The button stands on the title's second line.
        QVERIFY(remove->y() > 12 + titleLine / 2);
        ReviewGrab::grab(f.page->paper, u"pane-source-long"_s);
    }

    // A reader down the passages keeps their place when the page is drawn at
    // another scale and when a fresh copy of the source comes (here with
    // another title): the passage at the top of the view stays there, as far
    // into it as it was.
    void keepsTheReadersPlace_data()
    {
        // rescale true draws the canvas 1.5 times larger; false reloads the source list with a
        // renamed copy.
        QTest::addColumn<bool>("rescale");
        QTest::newRow("drawn larger") << true;
        QTest::newRow("fresh copy") << false;
    }
    void keepsTheReadersPlace()
    {
        QFETCH(bool, rescale);
        Pane f;
        Source listed = source(u"s-1"_s, SourceStatus::ready);
        // With 60 passages the column scrolls and builds rows lazily.
        listed.passageCount = 60;
        bool renamed = false;
        f.service.route("GET", "/v1/notebooks/nb-1/sources", [&](const RecordedRequest&) {
            Source copy = listed;
            if (renamed)
                copy.title = u"Ata revista"_s;
            return answer(QList { copy });
        });
        QList<Passage> passages;
        for (int i = 1; i <= 60; ++i)
            passages << passageAt(u"q-"_s + QString::number(i), i, {},
                u"Trecho número "_s + QString::number(i)
                    + u": a assembleia discutiu o orçamento, a eleição e a data da próxima reunião."_s);
        f.service.route("GET", "/v1/sources/s-1/passages", answer(passages));
        f.connected({ f.book });
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show();
        SourceDetailView* detail = detailOf(view);
        QTRY_VERIFY(detail->passages() && detail->passages()->count() == 60);
        LazyColumn* column = detail->passages();
        QScrollBar* bar = column->area()->verticalScrollBar();
        constexpr qsizetype reading = 40;
        // build forces passage 40 to exist, so its height is known before scrolling a third of the
        // way into it.
        const int before = column->build(reading)->height();
        bar->setValue(column->top(reading) + before / 3);
        settle();
        // Confirms the scroll bar took the value without clamping it.
        QCOMPARE(bar->value(), column->top(reading) + before / 3);

        if (rescale) {
            // 1536 by 1024 times 1.5 gives 2304 by 1536.
            f.page->canvas.resize(qCeil(1536 * 1.5), qCeil(1024 * 1.5));
            // Passage 40 must grow past 1.3 times its old height; the column is fetched again
            // because it may be replaced.
            QTRY_VERIFY(detail->passages() && detail->passages()->build(reading)->height() > before * 1.3);
        } else {
            renamed = true;
            // The reload serves the copy titled "Ata revista"; the test waits until that title
            // reaches the accessible name of the remove button's parent.
            runTask(f.session().reloadSources());
            QTRY_COMPARE(detail->removeButton()->parentWidget()->accessibleName(), u"Ata revista"_s);
        }
        settle();
        // The column is read again because the rescale or the reload may have replaced it.
        column = detail->passages();
        QVERIFY(column);
        QWidget* row = column->build(reading);
        // The reader started one third, about 0.33, into the row; anything from 0.25 to 0.42
        // counts as the same place.
        const qreal into = qreal(column->area()->verticalScrollBar()->value() - row->y()) / row->height();
        QVERIFY2(into >= 0.25 && into <= 0.42,
            qPrintable(u"the view's top is %1 of the way into the passage"_s.arg(into)));
    }

    // The passage's text can be selected and copied; its labels cannot.
    void passageTextIsSelectable()
    {
        Pane f;
        f.sources = { source(u"s-1"_s, SourceStatus::ready) };
        f.service.route("GET", "/v1/sources/s-1/passages",
            answer(QList { passageAt(u"q-1"_s, 1, {}, u"Primeira frase do trecho."_s) }));
        f.open();
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show();
        SourceDetailView* detail = detailOf(view);
        QTRY_VERIFY(detail->passages() && detail->passages()->builtCount() == 1);
        auto* row = qobject_cast<PassageRow*>(detail->passages()->entry(0));
        TextBlock* text = row->textView();
        QWidget* surface = text->viewport();
        // Drags along the vertical middle of the viewport from x 1 to two pixels short of its
        // right edge.
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(1, surface->height() / 2));
        QTest::mouseMove(surface, QPoint(surface->width() - 2, surface->height() / 2));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(surface->width() - 2, surface->height() / 2));
        QVERIFY2(text->textCursor().selectedText().startsWith(u"Primeira frase"_s),
            qPrintable(text->textCursor().selectedText()));
        // None of the row's labels may be selectable by mouse.
        for (QLabel* label : row->findChildren<QLabel*>())
            QVERIFY(!(label->textInteractionFlags() & Qt::TextSelectableByMouse));
    }

    // The keys reach every passage, built or not: the arrows walk them from
    // the list, Tab enters the current one's text, which the keys select
    // and copy, and goes on past the list; Shift+Tab comes back into it.
    void passagesByTheKeys()
    {
        Pane f;
        f.sources = { source(u"s-1"_s, SourceStatus::ready) };
        QList<Passage> passages;
        for (int i = 1; i <= 60; ++i)
            passages << passageAt(u"q-"_s + QString::number(i), i, {},
                u"Trecho número "_s + QString::number(i) + u": a assembleia discutiu o orçamento."_s);
        f.service.route("GET", "/v1/sources/s-1/passages", answer(passages));
        f.open();
        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        NotebookView& view = f.show();
        SourceDetailView* detail = detailOf(view);
        QTRY_VERIFY(detail->passages() && detail->passages()->count() == 60);
        settle();
        QScrollArea* area = detail->passages()->area();
        // Focuses the list as Tab would, so it takes its current passage.
        area->setFocus(Qt::TabFocusReason);
        // Reads the accessible name of the list's focused child, or an empty string when there is
        // none.
        const auto current = [&] {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(area);
            QAccessibleInterface* row = list ? list->focusChild() : nullptr;
            return row ? row->text(QAccessible::Name) : QString();
        };
        QCOMPARE(current(), u"Trecho 1"_s);
        // End jumps to passage 60, whether or not its row has been built yet.
        QTest::keyClick(area, Qt::Key_End);
        QCOMPARE(current(), u"Trecho 60"_s);
        QTest::keyClick(area, Qt::Key_Up);
        QCOMPARE(current(), u"Trecho 59"_s);
        // Entry 58 is zero-based, so it is passage 59, the current one after Up.
        auto* row = qobject_cast<PassageRow*>(detail->passages()->entry(58));
        QVERIFY(row && row->isVisible());
        // The row's rectangle, mapped into viewport coordinates, must lie wholly inside the
        // viewport, proving the current row was scrolled into view.
        const QRect shown(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
        QVERIFY2(area->viewport()->rect().contains(shown),
            qPrintable(u"%1,%2 %3x%4 in %5"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                    .arg(area->viewport()->height())));

        QTest::keyClick(area, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row->textView());
        // Cleared first, so the comparison proves the text came from the Ctrl+C that follows.
        QApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        // passages.at(58) holds passage 59's text.
        QCOMPARE(QApplication::clipboard()->text(), passages.at(58).text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        // A second Tab leaves the list altogether, landing on neither the area nor any widget
        // inside it.
        QVERIFY(after && !area->isAncestorOf(after) && after != area);
        // Shift+Tab returns to the same passage's text, and a second Shift+Tab returns to the list
        // itself.
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), row->textView());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), area);
    }
};

// QTEST_MAIN supplies the application and main. The moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(SourceDetailViewTest)
#include "SourceDetailViewTest.moc"
