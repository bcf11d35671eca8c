#include "Views/Pages/DeckProductionView.h"

#include "Models/DeckFiles.h"
#include "Testing/FakeDesktop.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/DeckColumnView.h"
#include "Views/Pages/DeckSlideCard.h"
#include "Views/Pages/DisclosureGroup.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Pages/NotebookPaneFixture.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"

#include <QAccessible>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

using namespace NotebookPaneFixture;

namespace {

const QString markdown = u"---\ntema: caderno\n---\n\n# Assembleia de março\n\n- Orçamento aprovado\n- Eleição em "
                         u"junho\n\n---\n\n## Próximos passos\n\n```mermaid\ngraph LR; A-->B\n```\n"_s;

// "p-d": three slides with every part a card can show.
ProductionDetail deckDetail(const QString& id = u"p-d"_s)
{
    ProductionDetail made = detail(id, u"Assembleia de março em slides"_s);
    made.format = u"radedavu"_s;
    made.duration = 425;
    made.warnings = { u"O slide 3 não tem notas."_s, u"Uma citação aponta para um trecho removido."_s };
    DeckSlide first { .id = u"s1"_s,
        .layout = u"bullets"_s,
        .title = u"O que a assembleia decidiu"_s,
        .body = { u"Orçamento aprovado por unanimidade"_s, u"Eleição marcada para junho"_s },
        .artPrompt = u"Uma sala de reuniões cheia, luz de fim de tarde, estilo aquarela"_s,
        .notes = u"Abrir com o resultado da votação e só depois contar como se chegou a ele."_s,
        .passageIds = { u"q-1"_s, u"q-2"_s, u"q-1"_s } };
    DeckSlide second { .id = u"s2"_s,
        .layout = u"columns"_s,
        .title = u"Prós e contras da chapa única"_s,
        .columns = { { u"A favor"_s, { u"Menos custo"_s, u"Transição rápida"_s, u"Equipe já conhecida"_s } },
            { u"Contra"_s, { u"Pouca renovação"_s } } },
        .visual = u"+---------+      +-----------+      +----------+      +-------------+      +---------+\n"
                  u"| Pauta   | ---> | Discussão | ---> | Votação  | ---> | Encaminhar  | ---> | Ata     |\n"
                  u"+---------+      +-----------+      +----------+      +-------------+      +---------+"_s,
        .notes = u"Deixar a plateia perguntar."_s };
    DeckSlide third { .id = u"s3"_s,
        .layout = u"mermaid"_s,
        .title = u"Calendário"_s,
        .columns = { { u"a"_s, {} }, { u"b"_s, {} }, { u"c"_s, {} } },
        .visual = u"graph LR\n  Março --> Junho"_s };
    made.deck = ProductionDeck { .markdown = markdown, .slides = { first, second, third } };
    return made;
}

// The deck page of a detail alone on a sheet of paper, over a model.
struct DeckPage {
    PaneTesting::Paper paper { QSize(760, 720) };
    DeckProductionView* view;

    DeckPage(Pane& f, const ProductionDetail& detail)
    {
        auto* fill = new QVBoxLayout(&paper);
        fill->setContentsMargins(0, 0, 0, 0);
        view = new DeckProductionView(f.environment(), detail, f.model->session(), &paper);
        fill->addWidget(view);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
    }
};

// The notebook pane at `scale`, `size` units large, on the deck "p-d".
ProductionView* showDeck(Pane& f, qreal scale, QSizeF size)
{
    f.productions = { production(u"p-d"_s, u"radedavu"_s) };
    f.details.insert(u"p-d"_s, deckDetail());
    // The first passage the first slide cites is on the service; the second
    // is the removed one its warning speaks of.
    PassageView cited = passageView(u"q-1"_s);
    cited.sourceTitle = u"Ata de fevereiro"_s;
    cited.locator.page = 4;
    f.service.route("GET", "/v1/passages/q-1", answer(cited));
    f.open();
    auto* production = qobject_cast<ProductionView*>(f.show(scale, size).pageView());
    [&] { QTRY_COMPARE(production->shown(), ProductionView::Shown::deck); }();
    return production;
}

// What a lazy column held when its view was first drawn: the entries built
// then and, among them, the lowest top.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(LazyColumn* column)
        : m_column(column)
    {
        column->area()->viewport()->installEventFilter(this);
    }

    bool drawn = false;
    qsizetype built = 0;
    int lowestTop = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !drawn) {
            drawn = true;
            built = m_column->builtCount();
            for (qsizetype i = 0; i < m_column->count(); ++i)
                if (m_column->entry(i))
                    lowestTop = std::max(lowestTop, m_column->top(i));
        }
        return false;
    }

private:
    LazyColumn* m_column;
};

// How many times each production page was given what it shows: the widgets
// added to it, wherever it stands.
class PageBuilds : public QObject {
public:
    PageBuilds() { qApp->installEventFilter(this); }

    QHash<const QObject*, int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<ProductionView*>(watched)
            && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++counts[watched];
        return false;
    }
};

// What a getter gave when a window was first painted.
// The pane open on a notebook whose production is a slide deck, its detail
// loaded.
void openDeckProduction(Pane& f)
{
    f.productions = { production(u"p-d"_s, u"radedavu"_s) };
    f.details.insert(u"p-d"_s, deckDetail());
    f.open();
    QTRY_VERIFY(f.session().productionDetail());
}

// A production page on the paper of `canvas`, filling it as the window's
// paper does.
ProductionView* pageOnPaper(Pane& f, ReporterCanvas& canvas)
{
    auto* paper = new PaneTesting::Paper(QSize(1, 1));
    paper->setParent(&canvas);
    reporterFrame(paper, 0, 0, 760, 900);
    auto* fill = new QVBoxLayout(paper);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* page = new ProductionView(f.environment(), f.model->session(), paper);
    fill->addWidget(page);
    return page;
}

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<QWidget*()> look)
        : m_look(std::move(look))
    {
        window->installEventFilter(this);
    }

    bool painted = false;
    QPointer<QWidget> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            seen = m_look();
        }
        return false;
    }

private:
    std::function<QWidget*()> m_look;
};

QStringList texts(QWidget* widget)
{
    QStringList found;
    for (TextBlock* text : widget->findChildren<TextBlock*>())
        found << text->text();
    return found;
}

} // namespace

// The slide-deck page: the slides as cards, and the hand-off to the
// presentation application on a desktop of the test's own, whose program
// writes down the files it is given.
class DeckProductionViewTest : public QObject {
    Q_OBJECT
    // Made before anything reads the standard folders.
    Testing::FakeDesktop m_desktop;
    const QString entry = DeckFiles::desktopEntry;

    QString copies() const { return LocalArchive::standard().directory() + u"/Apresentações"_s; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/ellipsis.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
        QVERIFY(LocalArchive::standard().directory().startsWith(m_desktop.dataHome()));
    }

    void cleanup() { m_desktop.uninstall(entry); }

    // The production page shows a deck as its deck page: the header, the
    // summary, the hand-off (off while Radedavu is not installed), the
    // warnings and one card per slide.
    void deckPage_data() { addScaleRows(); }
    void deckPage()
    {
        QFETCH(qreal, scale);
        Pane f;
        ProductionView* production = showDeck(f, scale, QSizeF(760, 900));
        if (QTest::currentTestFailed())
            return;
        DeckProductionView* page = production->deckPage();
        LazyColumn* slides = page->slides();
        QCOMPARE(slides->count(), 4);

        QWidget* top = slides->entry(0);
        auto* symbol = top->findChild<FormatSymbol*>();
        QCOMPARE(symbol->format(), FormatKind(FormatKind::radedavu));
        QCOMPARE(symbol->palette().color(QPalette::WindowText), Theme::accent);
        QVERIFY(texts(top).contains(u"Assembleia de março em slides"_s));
        QVERIFY(texts(top).contains(u"Radedavu · 3 slides · 7:05 estimados pelas notas"_s));
        QVERIFY(texts(top).contains(u"O slide 3 não tem notas.\nUma citação aponta para um trecho removido."_s));
        // The summary takes the page's text face at this scale.
        for (TextBlock* text : top->findChildren<TextBlock*>())
            if (text->text().startsWith(u"Radedavu · "_s))
                QCOMPARE(text->look().font.pixelSize(), Theme::text(bodyTextSize * scale).pixelSize());
        // The symbol's drawing stands on the title's baseline: its lowest
        // row is the lowest row of "Assembleia", which does not descend.
        settle();
        const QImage header = ReviewGrab::grab(top, u"pane-deck-header-"_s + scaleName(scale));
        TextBlock* title = nullptr;
        for (TextBlock* text : top->findChildren<TextBlock*>())
            if (text->text() == u"Assembleia de março em slides"_s)
                title = text;
        QVERIFY(title);
        const QRect word(title->mapTo(top, QPoint(0, 0)),
            QSize(qCeil(QFontMetricsF(title->look().font).horizontalAdvance(u"Assembleia"_s)), title->height()));
        const QRect drawing(symbol->mapTo(top, QPoint(0, 0)), symbol->rect().size());
        const auto lowest = [&](const QRect& area, const auto& inked) {
            int found = -1;
            for (int y = area.top(); y <= std::min(area.bottom(), header.height() - 1); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (inked(header.pixelColor(x, y)))
                        found = y;
            return found;
        };
        const int baseline = lowest(word, [](const QColor& c) { return ReviewGrab::luminance(c.rgb()) < 110; });
        const int symbolFoot
            = lowest(drawing, [](const QColor& c) { return ReviewGrab::distance(c, Theme::accent) < 60; });
        QVERIFY(baseline > 0 && symbolFoot > 0);
        QVERIFY2(std::abs(baseline - symbolFoot) <= 1,
            qPrintable(QStringLiteral("title on row %1, symbol down to row %2").arg(baseline).arg(symbolFoot)));
        QCOMPARE(page->actions()->size(), QSize(qRound(28 * scale), qRound(28 * scale)));
        QPushButton* handOff = page->handOffButton();
        QCOMPARE(handOff->text(), u"Abrir no Radedavu"_s);
        QCOMPARE(handOff->toolTip(), u"Abre uma cópia editável com as extensões do Radedavu"_s);
        QVERIFY(!handOff->isEnabled());
        QVERIFY(!page->errorLine()->isVisible());

        auto* first = qobject_cast<DeckSlideCard*>(slides->build(1));
        QCOMPARE(first->body()->text(), u"• Orçamento aprovado por unanimidade\n\n• Eleição marcada para junho"_s);
        QList<qint64> numbers;
        for (CitationChip* chip : first->findChildren<CitationChip*>())
            numbers << chip->citation().n;
        QCOMPARE(numbers, (QList<qint64> { 1, 2, 1 }));
        QVERIFY(first->artPrompt() && !first->artPrompt()->isExpanded());
        QCOMPARE(first->artPrompt()->toggle()->text(), u"Sugestão de imagem para gerar no Radedavu"_s);
        QVERIFY(!first->notes()->isExpanded());
        QVERIFY(!first->columns());

        // Two columns side by side, top-aligned, equally wide.
        auto* second = qobject_cast<DeckSlideCard*>(slides->build(2));
        QVERIFY(second->columns());
        const QList<DeckColumnView*> columns = second->columns()->findChildren<DeckColumnView*>();
        QCOMPARE(columns.size(), 2);
        QTRY_VERIFY(columns[0]->width() > 0);
        QCOMPARE(columns[0]->y(), columns[1]->y());
        QVERIFY(std::abs(columns[0]->width() - columns[1]->width()) <= 1);
        QVERIFY(columns[1]->x() - columns[0]->geometry().right() - 1 == qRound(24 * scale));
        QVERIFY(texts(second).contains(u"Diagrama ASCII"_s));
        QVERIFY(second->visual()->width() >= second->visual()->naturalWidth());

        auto* third = qobject_cast<DeckSlideCard*>(slides->build(3));
        QVERIFY(!third->columns());
        QVERIFY(!third->artPrompt());
        QVERIFY(third->notes());
        QCOMPARE(third->notes()->toggle()->text(), u"Notas do apresentador"_s);
        QVERIFY(texts(third).contains(u"Diagrama Mermaid"_s));
        QVERIFY(third->findChildren<CitationChip*>().isEmpty());

        // The notes of every slide, and its image prompt, are told apart by
        // the slide's title.
        QStringList notesNames;
        for (const DeckSlideCard* card : { first, second, third }) {
            QVERIFY(!card->slide().title.isEmpty());
            notesNames << QAccessible::queryAccessibleInterface(card->notes()->toggle())->text(QAccessible::Name);
            QCOMPARE(notesNames.last(), u"Notas do apresentador: "_s + card->slide().title);
        }
        notesNames.removeDuplicates();
        QCOMPARE(notesNames.size(), 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(first->artPrompt()->toggle())->text(QAccessible::Name),
            u"Sugestão de imagem para gerar no Radedavu: "_s + first->slide().title);

        // The notes are a disclosure to a screen reader, not a check box.
        QAccessibleInterface* notes = QAccessible::queryAccessibleInterface(first->notes()->toggle());
        QCOMPARE(notes->role(), QAccessible::Button);
        QVERIFY(notes->state().expandable && notes->state().collapsed && !notes->state().checkable);
        PaneTesting::click(first->notes()->toggle());
        QVERIFY(first->notes()->isExpanded());
        QVERIFY(notes->state().expanded && !notes->state().checked);
        settle();
        ReviewGrab::grab(f.page->paper, u"pane-deck-"_s + scaleName(scale));
    }

    // A diagram too wide for its card is a stop of the keyboard, named by
    // its caption, showing the focus edge, and scrolled by the arrows; one
    // that fits is no stop.
    // What a part of a slide is called for a screen reader: with the
    // slide's title on one line, cut after a limit.
    void spokenParts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        const QString limit(DeckSlideCard::spokenTitleLimit, u'a');
        QTest::newRow("plain") << u"Abertura"_s << u"Notas do apresentador: Abertura"_s;
        QTest::newRow("breaks") << u" Rio\nabaixo\t"_s << u"Notas do apresentador: Rio abaixo"_s;
        QTest::newRow("blank") << u" \n "_s << u"Notas do apresentador"_s;
        QTest::newRow("past the limit") << limit + u"bcd"_s << u"Notas do apresentador: "_s + limit + u"…"_s;
    }

    void spokenParts()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(DeckSlideCard::spokenPart(u"Notas do apresentador"_s, title), name);
    }

    // A page opening draws what it shows without waiting for the slides
    // past its edges: hidden, it builds only the header it is asked for;
    // its first frame has the slides in view and no other; the slides
    // within half a view of it come after that frame, and the far ones
    // only as the reader scrolls near them.
    void slidesAreBuiltAsTheyComeIntoView()
    {
        Pane f;
        ProductionDetail detail = deckDetail();
        const QList<DeckSlide> three = detail.deck->slides;
        for (int i = 0; i < 30; ++i) {
            DeckSlide slide = three[i % 3];
            slide.id = u"s%1"_s.arg(i + 1);
            detail.deck->slides.append(slide);
        }
        f.open();
        PaneTesting::Paper paper { QSize(760, 720) };
        auto* fill = new QVBoxLayout(&paper);
        fill->setContentsMargins(0, 0, 0, 0);
        auto* view = new DeckProductionView(f.environment(), detail, f.model->session(), &paper);
        fill->addWidget(view);
        LazyColumn* slides = view->slides();
        QCOMPARE(slides->builtCount(), 1);
        QVERIFY(view->handOffButton());

        FirstFrame first(slides);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QTRY_VERIFY(first.drawn);
        const int viewHeight = slides->area()->viewport()->height();
        QVERIFY2(first.lowestTop < viewHeight, qPrintable(u"%1 of %2"_s.arg(first.lowestTop).arg(viewHeight)));
        // The view is full: the first slide past it was not built.
        const auto firstBelow = [&](int y) {
            qsizetype i = 0;
            while (i < slides->count() && slides->top(i) < y)
                ++i;
            return i;
        };
        QCOMPARE(first.built, firstBelow(viewHeight));
        QVERIFY(first.built >= 2);

        // After it, the slides within half a view below.
        QTRY_VERIFY(slides->entry(firstBelow(viewHeight + viewHeight / 2) - 1));
        settle();
        const qsizetype near = slides->builtCount();
        QCOMPARE(near, firstBelow(viewHeight + viewHeight / 2));
        QVERIFY(near < slides->count());
        QVERIFY(!slides->entry(slides->count() - 1));

        // Scrolled to the end, the last ones.
        slides->area()->verticalScrollBar()->setValue(slides->area()->verticalScrollBar()->maximum());
        QTRY_VERIFY(slides->entry(slides->count() - 1));
    }

    // A production page builds nothing while it is hidden: one made and
    // thrown away unseen built nothing; one shown in its window builds the
    // deck page once, at the window's scale, before the first frame.
    void pageIsBuiltOnceAsItShows_data() { addScaleRows(); }
    void pageIsBuiltOnceAsItShows()
    {
        QFETCH(qreal, scale);
        Pane f;
        openDeckProduction(f);
        if (QTest::currentTestFailed())
            return;
        PageBuilds builds;
        {
            ProductionView unseen(f.environment(), f.model->session());
            settle();
            QCOMPARE(builds.counts.value(&unseen), 0);
            QVERIFY(!unseen.deckPage());
        }

        // Made, as the window makes it, before its canvas has its size.
        ReporterCanvas canvas;
        ProductionView* page = pageOnPaper(f, canvas);
        FirstPaint first(&canvas, [&] { return page->deckPage(); });
        canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_VERIFY(first.painted);
        QPointer<DeckProductionView> drawn = qobject_cast<DeckProductionView*>(first.seen.data());
        QVERIFY2(drawn, "the first frame had no deck page");
        settle();
        QCOMPARE(page->deckPage(), drawn.data());
        QCOMPARE(builds.counts.value(page), 1);
        TextBlock* title = nullptr;
        for (TextBlock* text : drawn->findChildren<TextBlock*>())
            if (text->text() == u"Assembleia de março em slides"_s)
                title = text;
        QVERIFY(title);
        QCOMPARE(title->look().font.pixelSize(), Theme::serif(34 * scale, QFont::Bold).pixelSize());
    }

    // A page that shows while its window is on screen (the notebook opens
    // once the keyring has answered, after the window's first frame) is
    // laid out before that window paints again, even when the paint comes
    // before the layouts' next pass: its first frame has the deck across the
    // page, not at the size a widget has before any layout.
    void pageShownInAnOpenWindowIsLaidOutAtItsFirstPaint_data() { addScaleRows(); }
    void pageShownInAnOpenWindowIsLaidOutAtItsFirstPaint()
    {
        QFETCH(qreal, scale);
        Pane f;
        openDeckProduction(f);
        if (QTest::currentTestFailed())
            return;
        ReporterCanvas canvas;
        ProductionView* page = pageOnPaper(f, canvas);
        page->hide();
        canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        settle();
        QVERIFY(!page->deckPage());

        QSize drawnAt;
        FirstPaint first(&canvas, [&] {
            if (DeckProductionView* deck = page->deckPage())
                drawnAt = deck->size();
            return page->deckPage();
        });
        page->show();
        canvas.repaint();
        QVERIFY(first.painted);
        QVERIFY2(first.seen, "the frame had no deck page");
        QCOMPARE(drawnAt, page->contentsRect().size());
        QVERIFY(page->deckPage()->slides()->count() > 0);
        QVERIFY(page->deckPage()->slides()->build(0)->isVisible());
    }

    // Bringing an entry to the middle glides there; an entry already where
    // it would be brought (at the top, or with the end in view) starts no
    // glide, whose every frame would wake the program to move nothing.
    void centringWhereItStandsStartsNoGlide()
    {
        Pane f;
        f.open();
        DeckPage page(f, deckDetail());
        LazyColumn* slides = page.view->slides();
        QScrollBar* bar = slides->area()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        slides->centre(0, std::chrono::milliseconds(300));
        QVERIFY(!slides->isScrolling());
        QCOMPARE(bar->value(), 0);

        const qsizetype last = slides->count() - 1;
        slides->centre(last, std::chrono::milliseconds(300));
        QVERIFY(slides->isScrolling());
        QTRY_VERIFY(!slides->isScrolling());
        QCOMPARE(bar->value(), bar->maximum());
        slides->centre(last, std::chrono::milliseconds(300));
        QVERIFY(!slides->isScrolling());
        QCOMPARE(bar->value(), bar->maximum());
    }

    void wideDiagramIsAStop_data() { addScaleRows(); }
    void wideDiagramIsAStop()
    {
        QFETCH(qreal, scale);
        Pane f;
        ProductionView* production = showDeck(f, scale, QSizeF(560, 900));
        if (QTest::currentTestFailed())
            return;
        production->window()->activateWindow();
        QVERIFY(holdsTheKeyboard(production->window()));
        LazyColumn* slides = production->deckPage()->slides();
        auto* wide = qobject_cast<DeckSlideCard*>(slides->build(2))->findChild<QScrollArea*>();
        auto* narrow = qobject_cast<DeckSlideCard*>(slides->build(3))->findChild<QScrollArea*>();
        for (QWidget* up = wide->parentWidget(); up; up = up->parentWidget())
            if (auto* page = qobject_cast<QScrollArea*>(up))
                page->ensureWidgetVisible(wide);
        settle();
        QVERIFY(wide->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(narrow->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(narrow->focusPolicy(), Qt::NoFocus);
        QVERIFY(wide->focusPolicy() & Qt::TabFocus);
        QCOMPARE(QAccessible::queryAccessibleInterface(wide)->text(QAccessible::Name), u"Diagrama ASCII"_s);

        // Reached by Tab from the stop before it, it shows the edge.
        QWidget* before = wide->previousInFocusChain();
        while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible())
            before = before->previousInFocusChain();
        before->setFocus(Qt::TabFocusReason);
        const QImage unfocused = wide->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), wide);
        const QImage focused = ReviewGrab::grabOnScreen(wide, u"pane-deck-diagram-focus-"_s + scaleName(scale));
        QVERIFY(focused != unfocused);
        QTest::keyClick(wide, Qt::Key_Right);
        QVERIFY(wide->horizontalScrollBar()->value() > 0);
        QTest::keyClick(wide, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != narrow);
    }

    // Installed, Radedavu gets the copy: written once (0700 folder, the
    // deck's Markdown exactly), opened on every press, the user's edits
    // kept; a failed start shows its text, and the next press clears it.
    void handOff()
    {
        Pane f;
        f.make();
        DeckPage page(f, deckDetail());
        QPushButton* handOff = page.view->handOffButton();
        QVERIFY(!handOff->isEnabled());
        m_desktop.install(entry);
        // Shown anew, the page asks again.
        page.paper.hide();
        page.paper.show();
        QVERIFY(handOff->isEnabled());

        const QString copy = copies() + u"/p-d.md"_s;
        PaneTesting::click(handOff);
        QVERIFY(m_desktop.waitForLaunches(1));
        QCOMPARE(m_desktop.launches(), QStringList { copy });
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), markdown.toUtf8());
        written.close();
        QCOMPARE(QFileInfo(copies()).permissions() & 0x7777,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ExeUser);
        QVERIFY(!page.view->error());

        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write("# Minha versão\n");
        written.close();
        PaneTesting::click(handOff);
        QVERIFY(m_desktop.waitForLaunches(2));
        QCOMPARE(m_desktop.launches(), (QStringList { copy, copy }));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("# Minha versão\n"));
        written.close();

        // The desktop cannot start the program in a folder that is gone; it
        // says so in English, which only the log gets.
        m_desktop.install(entry, "Path=/nonexistent/pasta\n");
        PaneTesting::click(handOff);
        QTRY_VERIFY(page.view->error());
        QCOMPARE(*page.view->error(), u"Não foi possível abrir o Radedavu."_s);
        QVERIFY(page.view->errorLine()->isVisible());
        QCOMPARE(page.view->errorLine()->text(), *page.view->error());
        QCOMPARE(page.view->errorLine()->look().colour, Theme::failure);
        settle();
        ReviewGrab::grab(&page.paper, u"pane-deck-hand-off-failed"_s);

        m_desktop.install(entry);
        PaneTesting::click(handOff);
        QVERIFY(!page.view->error());
        QVERIFY(!page.view->errorLine()->isVisible());
        QVERIFY(m_desktop.waitForLaunches(3));
        settle();
        QVERIFY(!page.view->error());
    }

    // An id that is not a single safe file name writes nothing and says why.
    void unsafeIdWritesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("climbs out") << u"../fuga"_s;
        QTest::newRow("a folder") << u"a/b"_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("empty") << QString();
    }
    void unsafeIdWritesNothing()
    {
        QFETCH(QString, id);
        Pane f;
        f.make();
        m_desktop.install(entry);
        DeckPage page(f, deckDetail(id));
        const QStringList before = QDir(copies()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const qsizetype launched = m_desktop.launches().size();
        PaneTesting::click(page.view->handOffButton());
        QTRY_COMPARE(page.view->error(), std::optional(u"O identificador desta produção não serve como nome de arquivo."_s));
        QCOMPARE(QDir(copies()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!QFileInfo::exists(LocalArchive::standard().directory() + u"/fuga.md"_s));
        QTest::qWait(200);
        QCOMPARE(m_desktop.launches().size(), launched);
    }

    // "Apagar produção" asks only for a listed production; "Ver fluxo"
    // opens the mission-flow sheet of the deck.
    void actions()
    {
        Pane f;
        f.productions = { production(u"p-d"_s, u"radedavu"_s) };
        f.service.route("DELETE", "/v1/productions/p-d", FakeResponse::empty(204));
        f.open();
        DeckPage unlisted(f, deckDetail(u"p-x"_s));
        PaneTesting::click(unlisted.view->actions());
        QVERIFY(choose(unlisted.view->actions()->menu(), u"Apagar produção"_s));
        settle();
        QCOMPARE(f.count(u"DELETE /v1/productions/p-x"_s), 0);
        QCOMPARE(f.session().productions().size(), 1);

        DeckPage listed(f, deckDetail());
        PaneTesting::click(listed.view->actions());
        QVERIFY(choose(listed.view->actions()->menu(), u"Ver fluxo"_s));
        QTRY_VERIFY(madeAndShown(listed.view->flowSheet()));
        listed.view->flowSheet()->close();
        PaneTesting::click(listed.view->actions());
        QVERIFY(choose(listed.view->actions()->menu(), u"Apagar produção"_s));
        QTRY_COMPARE(f.count(u"DELETE /v1/productions/p-d"_s), 1);
        QTRY_VERIFY(f.session().productions().isEmpty());
    }
};

QTEST_MAIN(DeckProductionViewTest)
#include "DeckProductionViewTest.moc"
