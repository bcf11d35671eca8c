// The main window's lists at a notebook's real sizes and from the keyboard:
// rows are made only near the page's view (and let go far from it), each
// list is one stop of the focus whose arrow keys move a current row with a
// warm edge, bringing an unmade one into view, and Space or Return opens the
// current item as a click does; screen readers hear the rows by what they
// show.

#include "Testing/AccessibilityEvents.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/SourcesSection.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace MainWindowFixture;

namespace {

constexpr int many = 2'000;

struct LongNotebook : Window {
    explicit LongNotebook(int count = many)
    {
        for (int i = 0; i < count; ++i) {
            Source made = source(u"s-"_s + QString::number(i), SourceStatus::ready);
            made.title = u"Fonte número %1"_s.arg(i);
            made.passageCount = i;
            sources.append(made);
            Conversation talk = conversation(u"c-"_s + QString::number(i));
            talk.title = u"Conversa número %1"_s.arg(i);
            conversations.append(talk);
            productions.append(titled(u"p-"_s + QString::number(i), u"Produção número %1"_s.arg(i)));
        }
        open();
    }

    void key(ReporterTab page)
    {
        for (PageKey* each : root->pageKeys()) {
            if (each->page() == page)
                click(each);
        }
        settle();
    }

    QScrollArea* page() const { return qobject_cast<QScrollArea*>(root->paper()->shownView()); }

    // The list `which` of the page shown (0 sources, 1 conversations, 2
    // productions). The conversations lie under the sources: the page is
    // scrolled to them, as a reader would before reaching them.
    LazyRows* list(int which)
    {
        PaperPages* paper = root->paper();
        if (which == 1) {
            page()->ensureWidgetVisible(paper->conversationsSection()->searchField());
            settle();
        }
        return which == 0 ? paper->sourcesSection()->list()
            : which == 1  ? paper->conversationsSection()->list()
                          : paper->productionsSection()->list();
    }
};

// The indexes of the rows made, read from their titles' numbers.
QList<int> numbersOf(const QList<Row*>& rows)
{
    QList<int> numbers;
    for (const Row* row : rows)
        numbers << row->content().title.section(u' ', -1).toInt();
    return numbers;
}

// The rows made stand one under the other, `spacing` apart, each as tall as
// its content at the list's width.
void checkTiled(const LazyRows* list, int spacing)
{
    const QList<Row*> rows = list->rows();
    QVERIFY(!rows.isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row* row = rows[i];
        QCOMPARE(row->width(), list->width());
        QCOMPARE(row->height(), row->heightForWidth(list->width()));
        if (i > 0)
            QCOMPARE(row->y(), rows[i - 1]->geometry().bottom() + 1 + spacing);
    }
}

// Whether the row lies wholly in the page's view.
bool inView(QScrollArea* page, const QWidget* row)
{
    const QRect where(row->mapTo(page->viewport(), QPoint(0, 0)), row->size());
    return page->viewport()->rect().contains(where);
}

} // namespace

class ListKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // Only the rows near the view are made, top first; scrolled to the end,
    // the last conversations are made and the rows far above are let go, so
    // the widgets stay those of a screen or two.
    void rowsFollowTheView()
    {
        LongNotebook w;
        w.show(reviewSize, ReporterTab::sources);
        PaperPages* paper = w.root->paper();
        QCOMPARE(paper->shown(), PaperPages::Shown::lists);
        SourcesSection* sources = paper->sourcesSection();
        ConversationsSection* conversations = paper->conversationsSection();
        QTRY_VERIFY(!sources->rows().isEmpty());
        const QList<int> first = numbersOf(sources->list()->rows());
        QCOMPARE(first.first(), 0);
        QVERIFY2(first.size() < 80, qPrintable(QString::number(first.size())));
        for (qsizetype i = 1; i < first.size(); ++i)
            QCOMPARE(first[i], first[i - 1] + 1);
        QVERIFY(conversations->list()->rows().isEmpty());
        checkTiled(sources->list(), qRound(2 * sources->scale()));
        if (QTest::currentTestFailed())
            return;

        // A smaller window draws at a smaller scale: the rows follow.
        const qreal before = sources->scale();
        w.root->resize(smallestSize);
        settle();
        QVERIFY(sources->scale() < before);
        checkTiled(sources->list(), qRound(2 * sources->scale()));
        if (QTest::currentTestFailed())
            return;

        QScrollBar* bar = w.page()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
        const QList<int> last = numbersOf(conversations->list()->rows());
        QVERIFY(!last.isEmpty());
        QCOMPARE(last.last(), many - 1);
        QVERIFY(sources->rows().isEmpty());
        QVERIFY(inView(w.page(), conversations->list()->row(many - 1)));
        checkTiled(conversations->list(), qRound(2 * conversations->scale()));
        // Rows made and let go are kept for reuse, not piled up.
        QVERIFY(conversations->list()->findChildren<Row*>().size() < 200);
    }

    // Each list, reached by the keyboard: the arrows move the current row
    // (made and scrolled into view when it was not), which alone shows the
    // warm edge; Space or Return opens it as a click does.
    void keysMoveAndOpen_data()
    {
        QTest::addColumn<ReporterTab>("page");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("key");
        QTest::newRow("sources, Return") << ReporterTab::sources << 0 << int(Qt::Key_Return);
        QTest::newRow("sources, Space") << ReporterTab::sources << 0 << int(Qt::Key_Space);
        QTest::newRow("conversations, Enter") << ReporterTab::sources << 1 << int(Qt::Key_Enter);
        QTest::newRow("productions, Space") << ReporterTab::productions << 2 << int(Qt::Key_Space);
    }
    void keysMoveAndOpen()
    {
        QFETCH(ReporterTab, page);
        QFETCH(int, list);
        QFETCH(int, key);
        LongNotebook w;
        w.show(reviewSize, page);
        LazyRows* rows = w.list(list);
        QCOMPARE(rows->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        const qsizetype start = rows->current();
        QVERIFY(start >= 0);
        QVERIFY(rows->row(start)->isFocusShown());

        // Far down the list: 60 rows on, past the view and the rows made.
        const qsizetype target = start + 60;
        QVERIFY(!rows->row(target));
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(rows, Qt::Key_Down);
        settle();
        QCOMPARE(rows->current(), target);
        Row* current = rows->row(target);
        QVERIFY(current);
        QVERIFY(inView(w.page(), current));
        QVERIFY(current->isFocusShown());
        int shown = 0;
        for (const Row* row : rows->rows())
            shown += row->isFocusShown();
        QCOMPARE(shown, 1);
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(rows->current(), target - 1);
        QVERIFY(!current->isFocusShown());
        QVERIFY(rows->row(target - 1)->isFocusShown());

        // A screen reader hears the whole list's length and where the row
        // stands in it, not the few rows made.
        QAccessibleInterface* spokenList = QAccessible::queryAccessibleInterface(rows);
        QAccessibleInterface* spokenRow = QAccessible::queryAccessibleInterface(rows->row(target - 1));
        QCOMPARE(spokenList->childCount(), many);
        QVERIFY(rows->rows().size() < many / 10);
        QCOMPARE(spokenList->focusChild(), spokenRow);
        QCOMPARE(spokenList->indexOfChild(spokenRow), int(target - 1));
        QCOMPARE(spokenList->child(int(target - 1)), spokenRow);
        QCOMPARE(spokenRow->parent(), spokenList);
        const QString position = u"%1 de 2.000"_s.arg(target);
        QVERIFY2(spokenRow->text(QAccessible::Description).endsWith(u", "_s + position),
            qPrintable(spokenRow->text(QAccessible::Description)));

        QTest::keyClick(rows, Qt::Key(key));
        settle();
        const QString id = QString::number(target - 1);
        switch (list) {
        case 0:
            QCOMPARE(w.session().focus(), NotebookFocus::source(u"s-"_s + id));
            QVERIFY(w.root->sourceDetail());
            break;
        case 1:
            QCOMPARE(w.session().focus(), NotebookFocus::conversation(u"c-"_s + id));
            QVERIFY(w.root->sourceDetail());
            break;
        default:
            QCOMPARE(w.session().focus(), NotebookFocus::production(u"p-"_s + id));
            QCOMPARE(w.root->tab(), ReporterTab::script);
        }
    }

    // Home and End take each list to its first and its last item, made and
    // scrolled into view when they were not, as they do in a mission's log.
    void homeAndEndGoToTheEnds_data()
    {
        QTest::addColumn<ReporterTab>("page");
        QTest::addColumn<int>("list");
        QTest::newRow("sources") << ReporterTab::sources << 0;
        QTest::newRow("conversations") << ReporterTab::sources << 1;
        QTest::newRow("productions") << ReporterTab::productions << 2;
    }
    void homeAndEndGoToTheEnds()
    {
        QFETCH(ReporterTab, page);
        QFETCH(int, list);
        LongNotebook w;
        w.show(reviewSize, page);
        LazyRows* rows = w.list(list);
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        QAccessibleInterface* spokenList = QAccessible::queryAccessibleInterface(rows);
        const struct {
            Qt::Key key;
            qsizetype item;
        } ends[]
            = { { Qt::Key_End, many - 1 }, { Qt::Key_Up, many - 2 }, { Qt::Key_Home, 0 }, { Qt::Key_End, many - 1 } };
        for (const auto& end : ends) {
            QTest::keyClick(rows, end.key);
            settle();
            QCOMPARE(rows->current(), end.item);
            Row* reached = rows->row(end.item);
            QVERIFY(reached);
            QVERIFY(inView(w.page(), reached));
            QVERIFY(reached->isFocusShown());
            QCOMPARE(spokenList->focusChild(), QAccessible::queryAccessibleInterface(reached));
        }
    }

    // A source's kind is heard in the words the source's detail shows it in.
    void spokenKindsAreTheDetailsOwn_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("pdf") << SourceKind::pdf << u"PDF"_s;
        QTest::newRow("text") << SourceKind::text << u"Texto"_s;
        QTest::newRow("web") << SourceKind::web << u"Página web"_s;
        QTest::newRow("youtube") << SourceKind::youtube << u"Vídeo do YouTube"_s;
        QTest::newRow("conversation") << SourceKind::conversation << u"Conversa enviada às fontes"_s;
    }
    void spokenKindsAreTheDetailsOwn()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QString, words);
        LongNotebook w(1);
        w.sources[0].kind = kind;
        w.routeNotebook();
        runTask(w.model->refresh());
        settle();
        w.show(reviewSize, ReporterTab::sources);
        SourcesSection* section = w.root->paper()->sourcesSection();
        QTRY_COMPARE(section->rows().size(), 1);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(section->rows()[0]);
        QCOMPARE(row->text(QAccessible::Description), words + u", 0 trechos, 1 de 1"_s);
        QVERIFY(SourceDetailView::meta(w.sources[0]).startsWith(words + u" · "_s));
    }

    // Tabbing into a list, a screen reader is left on its current row: the
    // list's own focus, which Qt tells as the list takes the focus, comes
    // before the row's, never after it.
    void tabbingInLeavesTheReaderOnTheRow_data() { homeAndEndGoToTheEnds_data(); }
    void tabbingInLeavesTheReaderOnTheRow()
    {
        QFETCH(ReporterTab, page);
        QFETCH(int, list);
        LongNotebook w(3);
        w.show(reviewSize, page);
        PaperPages* paper = w.root->paper();
        LazyRows* rows = list == 0 ? paper->sourcesSection()->list()
            : list == 1            ? paper->conversationsSection()->list()
                                   : paper->productionsSection()->list();
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        Row* current = rows->row(rows->current());
        QVERIFY(current);
        const auto lastFocus = [&] {
            const QList<AccessibilityEvents::Event> told = heard.of(QAccessible::Focus);
            return told.isEmpty() ? nullptr : told.last().object.data();
        };
        QTRY_COMPARE(lastFocus(), current);
        settle();
        QCOMPARE(lastFocus(), current);
        const AccessibilityEvents::Event told = heard.of(QAccessible::Focus).last();
        QCOMPARE(told.name, current->accessibleName());
        QVERIFY(told.focused);
    }

    // Focus the window hands over on its own shows no edge until a key is
    // pressed; the ends hold: Up on the first row and Down on the last stay
    // there; losing the focus takes the edge away.
    void endsAndFocusLoss()
    {
        LongNotebook w(3);
        w.show(reviewSize, ReporterTab::sources);
        LazyRows* rows = w.root->paper()->sourcesSection()->list();
        rows->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        QCOMPARE(rows->current(), 0);
        QVERIFY(!rows->row(0)->isFocusShown());
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(rows->current(), 0);
        QVERIFY(rows->row(0)->isFocusShown());
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->current(), 2);
        w.root->paper()->conversationsSection()->searchField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!rows->hasFocus());
        QVERIFY(!rows->row(2)->isFocusShown());
    }

    // The current row looks different with the edge, at both densities of
    // the review, and screen readers hear the list, the focused row and what
    // each row shows.
    void focusPictureAndSpokenRows()
    {
        LongNotebook w(3);
        w.sources[1].kind = SourceKind::youtube;
        w.sources[2].title = QString();
        w.routeNotebook();
        runTask(w.model->refresh());
        settle();
        w.show(reviewSize, ReporterTab::sources);
        SourcesSection* section = w.root->paper()->sourcesSection();
        LazyRows* rows = section->list();
        QTRY_COMPARE(section->rows().size(), 3);
        Row* first = section->rows()[0];
        const QImage plain = first->grab().toImage();
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->isFocusShown());
        const QImage focused = first->grab().toImage();
        QVERIFY(plain != focused);
        // The edge is warm: its left middle pixel leans to red over blue.
        const QColor edge = focused.pixelColor(qRound(first->scale()), focused.height() / 2);
        QVERIFY2(edge.red() > edge.blue() + 40, qPrintable(edge.name()));
        ReviewGrab::grabOnScreen(w.root->paper(), u"list-focused-row"_s);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Fontes"_s);
        QCOMPARE(list->focusChild(), QAccessible::queryAccessibleInterface(first));
        const struct {
            int row;
            QString name, description;
        } spoken[] = {
            { 0, u"Fonte número 0"_s, u"PDF, 0 trechos, 1 de 3"_s },
            { 1, u"Fonte número 1"_s, u"Vídeo do YouTube, 1 trechos, 2 de 3"_s },
            { 2, u"Sem título"_s, u"PDF, 2 trechos, 3 de 3"_s },
        };
        for (const auto& each : spoken) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(section->rows()[each.row]);
            QCOMPARE(row->role(), QAccessible::Button);
            QCOMPARE(row->text(QAccessible::Name), each.name);
            QCOMPARE(row->text(QAccessible::Description), each.description);
            QCOMPARE(bool(row->state().focused), each.row == 0);
        }
    }
};

QTEST_MAIN(ListKeysTest)
#include "ListKeysTest.moc"
