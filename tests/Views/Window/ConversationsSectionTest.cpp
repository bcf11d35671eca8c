#include "Views/Window/ConversationsSection.h"

#include "Look/BundledFonts.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Window/ListTesting.h"
#include "Views/Window/SectionHeader.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

using namespace ListTesting;
using namespace PaneTesting;

namespace {

using Shown = ShownSection<ConversationsSection>;

QDateTime wholeSecondsAgo(qint64 seconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - seconds, Qt::UTC);
}

Conversation dated(const QString& id, const QString& title, qint64 secondsAgo)
{
    Conversation made = conversation(id);
    made.title = title;
    made.updatedAt = wholeSecondsAgo(secondsAgo);
    return made;
}

constexpr qint64 day = 24 * 3600;

const QList<Conversation> three { dated(u"c-1"_s, u"Roteiro da aula de história"_s, day),
    dated(u"c-2"_s, u"Perguntas sobre a máquina a vapor e a Revolução Industrial na Inglaterra do século XVIII"_s,
        3 * day),
    dated(u"c-3"_s, QString(), 5 * 60) };

} // namespace

// The conversations list on the paper against a real session over the fake
// service: its rows and their dates, what a click and the new-conversation
// key focus, the search as the user types, and the deletion.
class ConversationsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // One row per conversation in the session's order, titled as sent (an
    // empty title stays empty), dated relative to now; the focus is the
    // selected row.
    void rowsShowTheSessionsConversations()
    {
        ViewsFixture f;
        connectedWith(f, {}, three);
        Shown shown(f);

        const QList<Row*> rows = shown.section->rows();
        QCOMPARE(titlesOf(rows), QStringList({ three[0].title, three[1].title, QString() }));
        QCOMPARE(detailsOf(rows), QStringList({ u"ontem"_s, u"há 3 dias"_s, u"há 5 minutos"_s }));
        // The session focused its first conversation when it loaded.
        QCOMPARE(selectionOf(rows), QList<int>({ 1, 0, 0 }));
        QVERIFY(!shown.section->nothingFoundLabel()->isVisible());
        QCOMPARE(shown.section->header()->label()->text(), u"CONVERSAS"_s);
        QCOMPARE(shown.section->searchField()->placeholderText(), u"Buscar nas conversas"_s);
        // A screen reader hears buttons named by the titles, described by
        // the date and where each stands in the list, the focus's selected.
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(rows[0]);
        QCOMPARE(first->role(), QAccessible::Button);
        QCOMPARE(first->text(QAccessible::Name), three[0].title);
        QCOMPARE(first->text(QAccessible::Description), u"ontem, 1 de 3"_s);
        QVERIFY(first->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(rows[1])->state().selected);
        QCOMPARE(QAccessible::queryAccessibleInterface(shown.section->newConversationButton())->text(QAccessible::Name),
            u"Nova conversa"_s);
        // Rows fill the section's width and stand 2 units apart.
        for (Row* row : rows)
            QCOMPARE(row->width(), shown.section->width());
        QCOMPARE(rows[1]->y() - rows[0]->geometry().bottom() - 1, qRound(2 * shown.page.scale()));
    }

    // A click anywhere on a row focuses its conversation and then opens it,
    // also when it already is the focus (which loads nothing again); the
    // new-conversation key does the same for a new conversation, whose
    // selected row then heads the list.
    void clicksFocusAndOpen()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/conversations/c-2/messages", answer(QList { message(u"m-2"_s, u"c-2"_s) }));
        connectedWith(f, {}, three);
        Shown shown(f);
        const std::shared_ptr<NotebookSession> session = f.model->session();

        Row* second = shown.section->rows().at(1);
        click(second, QPoint(second->width() - 3, second->height() - 3));
        QCOMPARE(session->focus(), NotebookFocus::conversation(u"c-2"_s));
        QCOMPARE(shown.opened, 1);
        QTRY_COMPARE(f.count(u"GET /v1/conversations/c-2/messages"_s), 1);
        QCOMPARE(selectionOf(shown.section->rows()), QList<int>({ 0, 1, 0 }));

        click(shown.section->rows().at(1));
        QCOMPARE(shown.opened, 2);
        settle();
        QCOMPARE(f.count(u"GET /v1/conversations/c-2/messages"_s), 1);

        HeaderButton* newConversation = shown.section->newConversationButton();
        QCOMPARE(newConversation->toolTip(), u"Nova conversa"_s);
        QCOMPARE(newConversation->size(), QSize(19, 19));
        click(newConversation, QPoint(1, 1));
        QCOMPARE(session->focus(), NotebookFocus::newConversation());
        QCOMPARE(shown.opened, 3);
        const QList<Row*> rows = shown.section->rows();
        QCOMPARE(titlesOf(rows).first(), u"Nova conversa"_s);
        QCOMPARE(selectionOf(rows), QList<int>({ 1, 0, 0, 0 }));
        QCOMPARE(rows.first()->content().detail, std::nullopt);

        // The new conversation's row stands for what the next question starts:
        // clicking it does nothing.
        click(rows.first());
        QCOMPARE(shown.opened, 3);
        click(newConversation);
        QCOMPARE(shown.opened, 4);
        QCOMPARE(session->focus(), NotebookFocus::newConversation());
    }

    // Every keystroke asks the service again; an answer to an older text
    // that arrives late is dropped, so only the last text's rows show.
    void fastTypingShowsOnlyTheLastQuerysRows()
    {
        ViewsFixture f;
        connectedWith(f, {}, three);
        f.service.route("GET", conversationsPath, [](const RecordedRequest& request) {
            if (request.query() == "q=v")
                return FakeResponse::held(answer(QList { dated(u"c-v"_s, u"Vapor"_s, 60) }));
            if (request.query() == "q=va")
                return answer(QList { dated(u"c-va"_s, u"Vagões"_s, 60) });
            return answer(QList { dated(u"c-vap"_s, u"Vapor e carvão"_s, 60) });
        });
        Shown shown(f);

        QTest::keyClicks(shown.section->searchField(), u"vap"_s);
        QCOMPARE(f.model->session()->conversationQuery(), u"vap"_s);
        QTRY_COMPARE(titlesOf(shown.section->rows()), QStringList { u"Vapor e carvão"_s });
        QTRY_COMPARE(f.service.heldCount(), 1);
        QCOMPARE(f.service.releaseHeld(), 1);
        settle();
        QCOMPARE(titlesOf(shown.section->rows()), QStringList { u"Vapor e carvão"_s });
        // Each keystroke asked once. The questions go out together on
        // connections of their own, so they may arrive in any order.
        QStringList asked = f.requests();
        asked.sort();
        QCOMPARE(asked,
            QStringList({ u"GET /v1/notebooks/nb-1/conversations?q=v"_s, u"GET /v1/notebooks/nb-1/conversations?q=va"_s,
                u"GET /v1/notebooks/nb-1/conversations?q=vap"_s }));
    }

    // A search without results says so: under the selected new-conversation
    // row it stands centred, alone at the left edge. Clearing the text takes
    // it away at once, before the whole list is back.
    void nothingFound_data()
    {
        QTest::addColumn<bool>("newConversation");
        QTest::newRow("alone") << false;
        QTest::newRow("under the new conversation") << true;
    }
    void nothingFound()
    {
        QFETCH(bool, newConversation);
        ViewsFixture f;
        connectedWith(f, {}, three);
        f.service.route("GET", conversationsPath, [](const RecordedRequest& request) {
            return request.query() == "q=" ? FakeResponse::held(answer(three)) : answer(QList<Conversation>());
        });
        Shown shown(f);
        if (newConversation)
            click(shown.section->newConversationButton());

        QTest::keyClicks(shown.section->searchField(), u"zz"_s);
        QLabel* nothing = shown.section->nothingFoundLabel();
        QTRY_VERIFY(nothing->isVisible());
        QCOMPARE(nothing->text(), u"Nada encontrado."_s);
        QCOMPARE(shown.section->rows().size(), newConversation ? 1 : 0);
        const QRect placed(nothing->mapTo(shown.section, QPoint()), nothing->size());
        const int textWidth = nothing->sizeHint().width();
        if (newConversation)
            QVERIFY(qAbs(placed.center().x() - shown.section->width() / 2) <= 1);
        else
            QVERIFY(placed.left() <= 0 && placed.width() <= textWidth + 1);
        shown.page.grab(u"conversations-nothing-found-"_s + (newConversation ? u"new"_s : u"alone"_s));

        QTest::keyClick(shown.section->searchField(), Qt::Key_Backspace);
        QTest::keyClick(shown.section->searchField(), Qt::Key_Backspace);
        QVERIFY(!nothing->isVisible());
        QTRY_COMPARE(f.service.heldCount(), 1);
        f.service.releaseHeld();
        QTRY_COMPARE(shown.section->rows().size(), newConversation ? 4 : 3);
    }

    // The context menu deletes its row's conversation at once; deleting the
    // focus brings the new conversation's row to the head. A refusal keeps
    // the row (its text goes to the session's error, shown elsewhere).
    void deletingFromTheContextMenu()
    {
        ViewsFixture f;
        f.service.route("DELETE", "/v1/conversations/c-1", FakeResponse::empty(204));
        f.service.route("DELETE", "/v1/conversations/c-2", refusal(500, "falhou"));
        connectedWith(f, {}, three);
        Shown shown(f);

        rightClick(shown.section->rows().at(0));
        QVERIFY(openMenu());
        QCOMPARE(itemsOf(openMenu()), QStringList { u"Apagar conversa"_s });
        QVERIFY(choose(u"Apagar conversa"_s));
        QTRY_COMPARE(titlesOf(shown.section->rows()), QStringList({ u"Nova conversa"_s, three[1].title, QString() }));
        QCOMPARE(selectionOf(shown.section->rows()), QList<int>({ 1, 0, 0 }));
        QCOMPARE(shown.opened, 0);

        rightClick(shown.section->rows().at(1));
        QVERIFY(choose(u"Apagar conversa"_s));
        QTRY_COMPARE(f.model->session()->actionError(), refusalText(500, u"falhou"_s));
        QCOMPARE(shown.section->rows().size(), 3);
        QCOMPARE(f.count(u"DELETE /v1/conversations/c-1"_s), 1);
        QCOMPARE(f.count(u"DELETE /v1/conversations/c-2"_s), 1);
    }

    // Another notebook's session replaces the rows and the search text; the
    // section keeps nothing of the old session alive.
    void followsTheNextSession()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/notebooks/nb-2/sources", answer(QList<Source>()));
        f.service.route("GET", "/v1/notebooks/nb-2/conversations", answer(QList { dated(u"c-9"_s, u"Outra"_s, 60) }));
        f.service.route("GET", "/v1/notebooks/nb-2/productions", answer(QList<Production>()));
        f.service.route("GET", conversationsPath, answer(three));
        connectedWith(f, {}, three);
        Shown shown(f);
        QTest::keyClicks(shown.section->searchField(), u"a"_s);
        std::weak_ptr<NotebookSession> first = f.model->session();

        f.model->setSelectedNotebookID(u"nb-2"_s);
        QTRY_COMPARE(titlesOf(shown.section->rows()), QStringList { u"Outra"_s });
        QCOMPARE(shown.section->searchField()->text(), QString());
        QTRY_VERIFY(first.expired());

        f.model->setSelectedNotebookID(std::nullopt);
        QVERIFY(shown.section->rows().isEmpty());
        click(shown.section->newConversationButton());
        QCOMPARE(shown.opened, 1);
    }

    // The list for review, at both window sizes: the header with its key,
    // the search field, a selected row and dated rows, one cut off.
    void grabs_data() { windowSizes(); }
    void grabs()
    {
        QFETCH(QSize, window);
        ViewsFixture f;
        connectedWith(f, {}, three);
        Shown shown(f, window);
        shown.section->searchField()->clearFocus();
        const qreal s = shown.page.scale();
        const QImage image = shown.page.grab(u"conversations-"_s + sizeName(window));

        // The selected row's title is drawn in ink, the others in dimmed ink.
        const QList<Row*> rows = shown.section->rows();
        const auto titleInk = [&](Row* row) {
            const QRect titleBand(row->mapTo(shown.page.paper, QPoint(qRound(10 * s), qRound(6 * s))),
                QSize(row->width() / 2, qRound(17 * s)));
            return strongest(image, titleBand);
        };
        QVERIFY(ReviewGrab::distance(titleInk(rows[0]), Theme::ink) <= 24);
        QVERIFY(ReviewGrab::distance(titleInk(rows[1]), Theme::inkDim) <= 24);
        // The too long title is cut off within the row.
        QVERIFY(rows[1]->content().title.size() > 40);
        const QRect pastRow(
            rows[1]->mapTo(shown.page.paper, QPoint(rows[1]->width(), 0)), QSize(qRound(8 * s) - 1, rows[1]->height()));
        QVERIFY(markedBounds(image, pastRow).isEmpty());
    }
};

QTEST_MAIN(ConversationsSectionTest)
#include "ConversationsSectionTest.moc"
