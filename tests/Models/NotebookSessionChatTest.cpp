/*
 * Tests the chat side of a notebook session against a fake service: sending a draft, merging the
 * answer, what a failed send leaves on screen, retries, deleting conversations and fetching cited
 * passages. Each test builds a Chat fixture, adds routes for the calls it exercises, drives the
 * session and compares its conversations, messages, focus, draft, errors and recorded events. A
 * response wrapped in FakeResponse::held stays with the service until releaseHeld, so a test can
 * act on the session while a send, listing or passage request is still on its way. Tasks are kept
 * aside while held and finished with runTask once released.
 */
#include "Models/SessionFixture.h"

#include <QSignalSpy>

using namespace SessionFixture;

// Registers FakeResponse with Qt's meta-type system, which QTest needs before it can be used as a
// column type in a data table, as the failed-send rows do.
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

// Collects each record's id in order, so lists of messages or conversations can be compared by id
// alone; an empty input gives an empty list.
QStringList ids(const auto& records)
{
    QStringList result;
    for (const auto& record : records)
        result << record.id;
    return result;
}

// A notebook with conversations c-0, c-1 and c-2 listed; c-1 holds m-1 and
// m-2 on the service, c-2 holds m-3.
struct Chat : Fixture {
    // The session under test; the destructor drops it before the Fixture base is torn down.
    std::shared_ptr<NotebookSession> session;

    // Routes are set before open() and the first reload so the session's first listing is
    // answered. c-0 gets no message route.
    Chat()
    {
        service.route("GET", "/v1/notebooks/nb-1/conversations",
            answer(QList { conversation(u"c-0"_s), conversation(u"c-1"_s), conversation(u"c-2"_s) }));
        service.route("GET", "/v1/conversations/c-1/messages",
            answer(QList { message(u"m-1"_s, u"c-1"_s), message(u"m-2"_s, u"c-1"_s, MessageRole::assistant) }));
        service.route("GET", "/v1/conversations/c-2/messages", answer(QList { message(u"m-3"_s, u"c-2"_s) }));
        session = open();
        // The conversation list is loaded here, so every test starts with c-0, c-1 and c-2 listed.
        runTask(session->reloadConversations());
    }
    ~Chat() { session.reset(); }

    // Focuses a conversation and waits for its messages.
    void show(const QString& id, const QStringList& messages)
    {
        // The messages are fetched asynchronously, so QTRY_COMPARE polls until they match; with an
        // empty list it returns as soon as the screen is empty.
        session->setFocus(NotebookFocus::conversation(id));
        QTRY_COMPARE(ids(session->messages()), messages);
    }
};

} // namespace

// The road of one question: the draft, the placeholder, the merge of the
// answer, failures, retries, deletion and the passages citations point to.
class NotebookSessionChatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row for each reason the session refuses a send; the test body turns the reason into
    // fixture state.
    void refusedSendsChangeNothing_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("blank draft") << u"blank"_s;
        QTest::newRow("no client") << u"no client"_s;
        QTest::newRow("a send already running") << u"running"_s;
    }
    void refusedSendsChangeNothing()
    {
        QFETCH(QString, reason);
        Chat f;
        // Held, so in the "running" row the first send to a new conversation stays on its way
        // while the second is tried.
        f.service.route("POST", "/v1/notebooks/nb-1/conversations",
            FakeResponse::held(answer(exchange(conversation(u"c-9"_s), u"u-1"_s, u"a-1"_s))));
        std::optional<QCoro::Task<void>> first;
        if (reason == u"running") {
            f.session->setDraft(u"primeira"_s);
            // The first send's task is kept rather than awaited; heldCount reaching 1 shows its
            // request reached the service and is waiting there.
            first = f.session->send();
            QTRY_COMPARE(f.service.heldCount(), 1);
        }
        // Only the "no client" row takes the client away.
        f.connected = reason != u"no client";
        // The blank row's draft is spaces, a newline and a tab: non-empty text that trims to
        // nothing.
        const QString draft = reason == u"blank" ? u"  \n\t "_s : u"segunda"_s;
        f.session->setDraft(draft);
        const QList<Message> before = f.session->messages();
        // Clears the first send's POST, so the request count below covers only the refused send
        // and retry.
        f.service.clearRequests();

        runTask(f.session->send());
        // A retry is refused for the same two reasons as a send.
        if (reason != u"blank")
            runTask(f.session->retry(message(u"m-1"_s, u"c-1"_s)));
        settle();
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(f.session->draft(), draft);
        QCOMPARE(f.session->messages(), before);
        // Only the running row is still sending, since the first send is still held.
        QCOMPARE(f.session->sending(), reason == u"running");
        // Releasing the first send lets it finish; exactly one question_asked shows the refused
        // second send recorded nothing.
        if (first) {
            f.service.releaseHeld();
            runTask(std::move(*first));
            QCOMPARE(f.recorded(), QStringList { u"question_asked"_s });
        } else {
            QVERIFY(f.recorded().isEmpty());
        }
    }

    // The answer's conversation goes first in the list or replaces its entry
    // where it stands; the placeholder gives way to the service's messages,
    // which are not read again.
    void anAnswerIsMerged_data()
    {
        // start is the conversation focused before sending, empty for none; placeholderAfter is
        // the ids shown ahead of the placeholder while the answer is on its way.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("assistant");
        QTest::addColumn<QStringList>("placeholderAfter");
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<QStringList>("messages");
        const QStringList listed { u"c-0"_s, u"c-1"_s, u"c-2"_s };
        // With nothing focused the service creates c-new, which goes to the front of the list.
        QTest::newRow("new conversation") << QString() << true << QStringList() << (QStringList { u"c-new"_s } + listed)
                                          << QStringList({ u"u-1"_s, u"a-1"_s });
        // A focused conversation that is not listed is sent as a new one, so the answer again
        // lands in c-new at the front.
        QTest::newRow("conversation not listed")
            << u"c-gone"_s << true << QStringList() << (QStringList { u"c-new"_s } + listed)
            << QStringList({ u"u-1"_s, u"a-1"_s });
        // An answer in a listed conversation keeps its place and appends the user and assistant
        // messages after the ones shown.
        QTest::newRow("existing conversation") << u"c-1"_s << true << QStringList({ u"m-1"_s, u"m-2"_s }) << listed
                                               << QStringList({ u"m-1"_s, u"m-2"_s, u"u-1"_s, u"a-1"_s });
        // Without an assistant id in the answer, only the user message is appended.
        QTest::newRow("answer without an assistant message") << u"c-1"_s << false << QStringList({ u"m-1"_s, u"m-2"_s })
                                                             << listed << QStringList({ u"m-1"_s, u"m-2"_s, u"u-1"_s });
    }
    void anAnswerIsMerged()
    {
        QFETCH(QString, start);
        QFETCH(bool, assistant);
        QFETCH(QStringList, placeholderAfter);
        QFETCH(QStringList, conversations);
        QFETCH(QStringList, messages);
        Chat f;
        // The service answers in c-1 only when the question was asked there; otherwise it names a
        // new conversation c-new.
        const QString answered = start == u"c-1" ? u"c-1"_s : u"c-new"_s;
        // The second argument makes this copy differ from the listed c-1, so the comparison after
        // the answer can tell which copy the session kept.
        const Conversation updated = conversation(answered, 4);
        const std::optional<QString> assistantID = assistant ? std::optional(u"a-1"_s) : std::nullopt;
        // Both POST routes are held with the same answer, whichever one the session uses for this
        // start.
        f.service.route("POST", "/v1/notebooks/nb-1/conversations",
            FakeResponse::held(answer(exchange(updated, u"u-1"_s, assistantID))));
        f.service.route("POST", "/v1/conversations/c-1/messages",
            FakeResponse::held(answer(exchange(updated, u"u-1"_s, assistantID))));
        if (start == u"c-1")
            f.show(u"c-1"_s, { u"m-1"_s, u"m-2"_s });
        else if (!start.isEmpty())
            f.show(start, {});
        // Settling and clearing here leave the send as the only request counted below.
        settle();
        f.service.clearRequests();

        f.session->setDraft(u"  Qual é a tese?\n"_s);
        QCoro::Task<void> sending = f.session->send();
        // The question shows at once, trimmed, while the service answers.
        QCOMPARE(ids(f.session->messages()), placeholderAfter + QStringList { u"pendente"_s });
        // The placeholder is the last message shown, carrying the trimmed draft and no id from the
        // service.
        const Message placeholder = f.session->messages().constLast();
        QCOMPARE(placeholder.text, u"Qual é a tese?"_s);
        // Only a listed conversation is named on the placeholder; new and unlisted ones leave it
        // empty.
        QCOMPARE(placeholder.conversationId, start == u"c-1" ? u"c-1"_s : QString());
        QCOMPARE(placeholder.role, MessageRole::user);
        QCOMPARE(f.session->draft(), QString());
        QVERIFY(f.session->sending());
        QTRY_COMPARE(f.service.heldCount(), 1);
        // The request body carries just the trimmed text.
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"text":"Qual é a tese?"})"));

        f.service.releaseHeld();
        runTask(std::move(sending));
        settle();
        QCOMPARE(ids(f.session->conversations()), conversations);
        QCOMPARE(f.session->conversations().at(conversations.indexOf(answered)), updated);
        QCOMPARE(ids(f.session->messages()), messages);
        QCOMPARE(f.session->focus(), NotebookFocus::conversation(answered));
        QVERIFY(!f.session->sending());
        QCOMPARE(f.session->sendError(), std::nullopt);
        // One request in all: the answer's messages are merged in without the conversation being
        // listed or read again.
        QCOMPARE(f.service.requestCount(), 1);
        QCOMPARE(f.recorded(), QStringList { u"question_asked"_s });
    }

    // A listing asked for before the session changed the list itself, and
    // answered after: the answer is what the service held when asked, so the
    // session's own changes since are kept on top of it. A listing asked for
    // afterwards is the service's word alone.
    void aListingAnsweredAfterTheListChanged_data()
    {
        // change is what the session does to its own list: "new" sends into a new conversation,
        // "c-1" sends into c-1, "delete" removes c-0.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("listingFirst");
        QTest::addColumn<QStringList>("conversations");
        // The held listing names c-0, c-1 and c-2; the session's new conversation is kept in front
        // of them.
        QTest::newRow("new conversation merged")
            << u"new"_s << true << QStringList({ u"c-new"_s, u"c-0"_s, u"c-1"_s, u"c-2"_s });
        QTest::newRow("listed conversation merged")
            << u"c-1"_s << true << QStringList({ u"c-0"_s, u"c-1"_s, u"c-2"_s });
        // The held listing still names c-0, but the session's own deletion is kept.
        QTest::newRow("conversation deleted") << u"delete"_s << true << QStringList({ u"c-1"_s, u"c-2"_s });
        // Asked after the change, the listing is the service's alone, and the fake service never
        // adds c-new to it.
        QTest::newRow("new conversation, listing asked afterwards")
            << u"new"_s << false << QStringList({ u"c-0"_s, u"c-1"_s, u"c-2"_s });
    }
    void aListingAnsweredAfterTheListChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, listingFirst);
        QFETCH(QStringList, conversations);
        Chat f;
        // c-1 when the change sends there, otherwise c-new; either way a copy that differs from
        // any listed one.
        const Conversation merged = conversation(change == u"c-1" ? u"c-1"_s : u"c-new"_s, 4);
        f.service.route("POST", "/v1/notebooks/nb-1/conversations", answer(exchange(merged, u"u-1"_s, u"a-1"_s)));
        f.service.route("POST", "/v1/conversations/c-1/messages", answer(exchange(merged, u"u-1"_s, u"a-1"_s)));
        f.service.route("DELETE", "/v1/conversations/c-0", FakeResponse::empty(204));
        // The empty query is the fixture's kind of listing and is held; any other query is
        // answered at once with just c-2, which the final check relies on.
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", [](const RecordedRequest& request) {
            if (request.query() == "q=")
                return FakeResponse::held(
                    answer(QList { conversation(u"c-0"_s), conversation(u"c-1"_s), conversation(u"c-2"_s) }));
            return answer(QList { conversation(u"c-2"_s) });
        });
        if (change == u"c-1")
            f.show(u"c-1"_s, { u"m-1"_s, u"m-2"_s });
        // These sends are not held, so each change completes before the listing is released.
        const auto changeTheList = [&] {
            if (change == u"delete") {
                runTask(f.session->remove(conversation(u"c-0"_s)));
                return;
            }
            f.session->setDraft(u"Qual é a tese?"_s);
            runTask(f.session->send());
        };

        // Optional because the listing task is made in one of two branches but awaited after both.
        std::optional<QCoro::Task<void>> listing;
        if (listingFirst) {
            listing = f.session->reloadConversations();
            // The listing is confirmed to be with the service before the list changes, so its
            // answer predates the change.
            QTRY_COMPARE(f.service.heldCount(), 1);
            changeTheList();
        } else {
            changeTheList();
            listing = f.session->reloadConversations();
            // Here the change is complete before the listing is asked for.
            QTRY_COMPARE(f.service.heldCount(), 1);
        }
        // Only the listing is held at this point, so this releases it.
        f.service.releaseHeld();
        runTask(std::move(*listing));

        QCOMPARE(ids(f.session->conversations()), conversations);
        if (listingFirst && change != u"delete") {
            // The merged copy, not the older one the service listed.
            QCOMPARE(f.session->conversations().at(conversations.indexOf(merged.id)), merged);
            QCOMPARE(f.session->focus(), NotebookFocus::conversation(merged.id));
            QCOMPARE(f.session->currentConversation(), std::optional(merged));
        }
        // Nothing is kept for the listings to come: the next one is the
        // service's word alone.
        f.session->setConversationQuery(u"tese"_s);
        // The new query starts a fresh listing asynchronously, hence the polling; getting only c-2
        // shows no earlier change is layered onto later listings.
        QTRY_COMPARE(ids(f.session->conversations()), QStringList { u"c-2"_s });
    }

    // A send whose answer never came, or came unreadable, may still have
    // been kept by the service: the screen then shows what the service
    // holds where the question was asked, and a question it holds is not
    // offered for sending a second time. A question it does not hold, or
    // whose fate cannot be read, goes back into the draft, trimmed.
    void aFailedSendShowsWhatTheServiceKept_data()
    {
        QTest::addColumn<QString>("asked"); // the conversation; "": a new one
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("readable"); // what the service holds, after the send
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<QString>("error");
        // Status 200 but an HTML body: the session cannot read it as an answer. The proxy response
        // is a 502 with HTML too.
        const FakeResponse html = FakeResponse::text(200, "<html><body>Olá!</body></html>", "text/html");
        const FakeResponse proxy = FakeResponse::text(502, "<html><h1>502 Bad Gateway</h1></html>", "text/html");
        const QString unreadable = ServiceError::invalidResponse().description();
        const QString failed
            = u"O serviço falhou ao atender o pedido (502): um servidor intermediário recebeu uma resposta inválida"_s;
        const QStringList listed { u"c-0"_s, u"c-1"_s, u"c-2"_s };
        // The service kept the question as m-9, so it shows in place of the placeholder and the
        // draft stays empty although the reply was unreadable.
        QTest::newRow("answered in HTML, kept")
            << u"c-1"_s << html << true << true << QStringList { u"m-1"_s, u"m-2"_s, u"m-9"_s } << QString()
            << u"c-1"_s << listed << unreadable;
        // The 4000-byte body is cut halfway; the service had already stored both the question and
        // an answer, m-9 and m-10, which the session shows.
        QTest::newRow("cut, kept and answered")
            << u"c-1"_s << FakeResponse::cutHalfway(200, QByteArray(4000, ' ')) << true << true
            << QStringList { u"m-1"_s, u"m-2"_s, u"m-9"_s, u"m-10"_s } << QString() << u"c-1"_s << listed
            << u"Não foi possível falar com o serviço. A conexão caiu antes do fim da resposta."_s;
        // The service stored nothing, so the messages are as before and the trimmed question
        // returns to the draft.
        QTest::newRow("refused by a proxy, not kept")
            << u"c-1"_s << proxy << false << true << QStringList { u"m-1"_s, u"m-2"_s } << u"Pergunta?"_s << u"c-1"_s
            << listed << failed;
        // The question was kept, but with readable false every message listing after the post is
        // refused, so its fate is unknown and the draft is restored.
        QTest::newRow("kept, but what it holds cannot be read")
            << u"c-1"_s << html << true << false << QStringList { u"m-1"_s, u"m-2"_s } << u"Pergunta?"_s << u"c-1"_s
            << listed << unreadable;
        // The service created c-9 for the question; the session focuses it and puts it first in
        // the list.
        QTest::newRow("new conversation, answered in HTML, kept")
            << QString() << html << true << true << QStringList { u"m-9"_s } << QString() << u"c-9"_s
            << QStringList { u"c-9"_s, u"c-0"_s, u"c-1"_s, u"c-2"_s } << unreadable;
        QTest::newRow("new conversation, refused by a proxy, not kept")
            << QString() << proxy << false << true << QStringList() << u"Pergunta?"_s << QString() << listed << failed;
    }
    void aFailedSendShowsWhatTheServiceKept()
    {
        QFETCH(QString, asked);
        QFETCH(FakeResponse, reply);
        QFETCH(bool, kept);
        QFETCH(bool, readable);
        QFETCH(QStringList, messages);
        QFETCH(QString, draft);
        QFETCH(QString, focus);
        QFETCH(QStringList, conversations);
        QFETCH(QString, error);
        Chat f;
        // The service's side: what it holds, and whether the question
        // reached it.
        bool posted = false;
        // The service's own state, read by the routes at request time and changed by the post
        // handler.
        QList<Conversation> listed { conversation(u"c-0"_s), conversation(u"c-1"_s), conversation(u"c-2"_s) };
        QHash<QString, QList<Message>> held { { u"c-1"_s,
            { message(u"m-1"_s, u"c-1"_s), message(u"m-2"_s, u"c-1"_s, MessageRole::assistant) } } };
        // Builds a handler per conversation that captures state by reference, so each request sees
        // posted, readable and held as they are when it arrives.
        const auto messagesOf = [&](const QString& id) {
            return [&, id](const RecordedRequest&) {
                return posted && !readable ? refusal(500, "indisponível") : answer(held.value(id));
            };
        };
        // c-9 is the id the post handler gives a new conversation.
        for (const QString& id : { u"c-1"_s, u"c-9"_s })
            f.service.route("GET", "/v1/conversations/" + id.toUtf8() + "/messages", messagesOf(id));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations",
            [&](const RecordedRequest&) { return answer(listed); });
        // Runs for either POST route. It marks the question as having reached the service and
        // returns the row's reply; only when kept does it first store the question as m-9 with the
        // trimmed text, adding c-9 to the front of the list for a new conversation and an
        // assistant message for the cut row.
        const auto post = [&](const RecordedRequest&) {
            posted = true;
            if (!kept)
                return reply;
            const QString id = asked.isEmpty() ? u"c-9"_s : asked;
            if (asked.isEmpty())
                listed.prepend(conversation(id, 1));
            Message question = message(u"m-9"_s, id);
            question.text = u"Pergunta?"_s;
            held[id].append(question);
            if (QTest::currentDataTag() == QByteArray("cut, kept and answered"))
                held[id].append(message(u"m-10"_s, id, MessageRole::assistant));
            return reply;
        };
        f.service.route("POST", "/v1/conversations/c-1/messages", post);
        f.service.route("POST", "/v1/notebooks/nb-1/conversations", post);
        if (!asked.isEmpty())
            f.show(asked, { u"m-1"_s, u"m-2"_s });
        // Counts each change of the sending flag.
        QSignalSpy sending(f.session.get(), &NotebookSession::sendingChanged);
        f.session->setDraft(u"  Pergunta?  "_s);

        runTask(f.session->send());
        QCOMPARE(ids(f.session->messages()), messages);
        QCOMPARE(f.session->draft(), draft);
        QCOMPARE(f.session->sendError(), std::optional(error));
        QCOMPARE(f.session->focus(),
            focus.isEmpty() ? NotebookFocus::newConversation() : NotebookFocus::conversation(focus));
        QCOMPARE(ids(f.session->conversations()), conversations);
        QCOMPARE(f.recorded(), QStringList { u"question_failed"_s });
        // The composer stayed disabled until the screen matched the service.
        QCOMPARE(sending.count(), 2);
        QVERIFY(!f.session->sending());

        // A question the service holds is not sent a second time.
        runTask(f.session->send());
        // A restored draft is sent again and adds a second POST; a kept question leaves the draft
        // empty, so the second send posts nothing and the count stays at 1.
        QCOMPARE(f.count(u"POST /v1/conversations/c-1/messages"_s) + f.count(u"POST /v1/notebooks/nb-1/conversations"_s),
            draft.isEmpty() ? 1 : 2);
    }

    void aRetryReplacesTheEarlierCopy_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("refused") << false;
    }
    void aRetryReplacesTheEarlierCopy()
    {
        QFETCH(bool, answered);
        Chat f;
        // A failed user message u-1 in c-1, listed by the service after m-1.
        Message failed = message(u"u-1"_s, u"c-1"_s);
        failed.status = MessageStatus::failed;
        failed.error = u"sem resposta"_s;
        f.service.route("GET", "/v1/conversations/c-1/messages", answer(QList { message(u"m-1"_s, u"c-1"_s), failed }));
        // The retry goes to its own route, answered with the exchange or refused with a 502.
        f.service.route("POST", "/v1/messages/u-1/retry",
            answered ? answer(exchange(conversation(u"c-1"_s, 3), u"u-1"_s, u"a-1"_s)) : refusal(502, "de novo não"));
        f.show(u"c-1"_s, { u"m-1"_s, u"u-1"_s });
        // A draft is set to show that a retry neither sends nor clears it.
        f.session->setDraft(u"rascunho"_s);

        runTask(f.session->retry(failed));
        QCOMPARE(f.session->draft(), u"rascunho"_s);
        QVERIFY(!f.session->sending());
        if (answered) {
            // The retried u-1 is replaced where it stood, now ok, and the assistant reply follows;
            // it is not appended a second time.
            QCOMPARE(ids(f.session->messages()), QStringList({ u"m-1"_s, u"u-1"_s, u"a-1"_s }));
            QCOMPARE(f.session->messages().at(1).status, MessageStatus::ok);
            QCOMPARE(f.session->sendError(), std::nullopt);
        } else {
            // On refusal the earlier copy stays where it was and the refusal becomes the send
            // error.
            QCOMPARE(ids(f.session->messages()), QStringList({ u"m-1"_s, u"u-1"_s }));
            QCOMPARE(f.session->sendError(), refusalText(502, u"de novo não"_s));
        }
        // Retries record nothing.
        QVERIFY(f.recorded().isEmpty());
    }

    // The user moved on while the question was on its way: the answer's
    // conversation is focused again, and its messages come from the service
    // rather than being appended to whatever is on screen.
    void anAnswerAfterTheFocusMoved_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::newRow("to another conversation") << u"c-2"_s;
        QTest::newRow("to a source") << u"source"_s;
        QTest::newRow("away and back") << u"back"_s;
    }
    void anAnswerAfterTheFocusMoved()
    {
        QFETCH(QString, moves);
        Chat f;
        // Decides whether c-1's listing includes the exchange; set only once the focus has moved,
        // just before the answer is released.
        bool stored = false;
        f.service.route("GET", "/v1/conversations/c-1/messages", [&](const RecordedRequest&) {
            QList<Message> messages { message(u"m-1"_s, u"c-1"_s) };
            if (stored)
                messages << message(u"u-1"_s, u"c-1"_s) << message(u"a-1"_s, u"c-1"_s, MessageRole::assistant);
            return answer(messages);
        });
        // Held, so the focus can move while the question is on its way.
        f.service.route("POST", "/v1/conversations/c-1/messages",
            FakeResponse::held(answer(exchange(conversation(u"c-1"_s, 3), u"u-1"_s, u"a-1"_s))));
        f.show(u"c-1"_s, { u"m-1"_s });
        f.session->setDraft(u"E então?"_s);
        QCoro::Task<void> sending = f.session->send();
        QTRY_COMPARE(f.service.heldCount(), 1);

        if (moves == u"source") {
            f.session->setFocus(NotebookFocus::source(u"s-1"_s));
        } else {
            f.show(u"c-2"_s, { u"m-3"_s });
            // Coming back while the send is held shows only m-1, since the service has not stored
            // the exchange yet.
            if (moves == u"back")
                f.show(u"c-1"_s, { u"m-1"_s });
        }
        stored = true;
        f.service.releaseHeld();
        runTask(std::move(sending));

        QCOMPARE(f.session->focus(), NotebookFocus::conversation(u"c-1"_s));
        // c-1 is replaced at its index with the answer's copy.
        QCOMPARE(f.session->conversations().at(1), conversation(u"c-1"_s, 3));
        // Polled until the re-read messages arrive, then checked again after settling, so no copy
        // of the exchange is appended later on top of them.
        QTRY_COMPARE(ids(f.session->messages()), QStringList({ u"m-1"_s, u"u-1"_s, u"a-1"_s }));
        settle();
        QCOMPARE(ids(f.session->messages()), QStringList({ u"m-1"_s, u"u-1"_s, u"a-1"_s }));
        QCOMPARE(f.recorded(), QStringList { u"question_asked"_s });
    }

    void aNewConversationClearsTheChatOnlyWithAClient_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("with a client") << true;
        QTest::newRow("without a client") << false;
    }
    void aNewConversationClearsTheChatOnlyWithAClient()
    {
        QFETCH(bool, connected);
        Chat f;
        // A 503 refusal makes the send fail, leaving an error to be cleared.
        f.service.route("POST", "/v1/conversations/c-1/messages", refusal(503, "ocupado"));
        f.show(u"c-1"_s, { u"m-1"_s, u"m-2"_s });
        f.session->setDraft(u"Pergunta?"_s);
        runTask(f.session->send());
        QVERIFY(f.session->sendError());

        // The client is taken away only in the second row, before the focus changes.
        f.connected = connected;
        f.session->setFocus(NotebookFocus());
        settle();
        // With a client, an empty focus clears both messages and error; without one, both stay.
        QCOMPARE(f.session->messages().isEmpty(), connected);
        QCOMPARE(f.session->sendError().has_value(), !connected);
    }

    void deletingConversations()
    {
        Chat f;
        // Deleting c-0 is refused so a failed deletion can be checked; the other two are accepted.
        f.service.route("DELETE", "/v1/conversations/c-0", refusal(500, "falhou"));
        f.service.route("DELETE", "/v1/conversations/c-1", FakeResponse::empty(204));
        f.service.route("DELETE", "/v1/conversations/c-2", FakeResponse::empty(204));
        f.show(u"c-1"_s, { u"m-1"_s, u"m-2"_s });

        // Removing an unfocused conversation leaves the focus and its messages alone.
        runTask(f.session->remove(conversation(u"c-2"_s)));
        QCOMPARE(ids(f.session->conversations()), QStringList({ u"c-0"_s, u"c-1"_s }));
        QCOMPARE(f.session->focus(), NotebookFocus::conversation(u"c-1"_s));
        QCOMPARE(ids(f.session->messages()), QStringList({ u"m-1"_s, u"m-2"_s }));

        // A refused deletion reports an action error and keeps the conversation listed.
        runTask(f.session->remove(conversation(u"c-0"_s)));
        QCOMPARE(f.session->actionError(), refusalText(500, u"falhou"_s));
        QCOMPARE(ids(f.session->conversations()), QStringList({ u"c-0"_s, u"c-1"_s }));

        // Removing the focused conversation clears the focus and its messages; deletions record no
        // events.
        runTask(f.session->remove(conversation(u"c-1"_s)));
        QCOMPARE(ids(f.session->conversations()), QStringList { u"c-0"_s });
        QCOMPARE(f.session->focus(), NotebookFocus());
        QVERIFY(f.session->messages().isEmpty());
        QVERIFY(f.recorded().isEmpty());
    }

    void passagesAreCachedOnceFetched()
    {
        Chat f;
        // Answered in turn: the first request is refused and the second gets the passage.
        f.service.route("GET", "/v1/passages/q-1", QList { refusal(500), answer(passageView(u"q-1"_s)) });
        QSignalSpy cacheChanged(f.session.get(), &NotebookSession::passageCacheChanged);

        // A failure is not kept: the next call asks again.
        QCOMPARE(runTask(f.session->passage(u"q-1"_s)), std::nullopt);
        QCOMPARE(runTask(f.session->passage(u"q-1"_s)), std::optional(passageView(u"q-1"_s)));
        QCOMPARE(runTask(f.session->passage(u"q-1"_s)), std::optional(passageView(u"q-1"_s)));
        // Two requests for three calls: the third came from the cache.
        QCOMPARE(f.count(u"GET /v1/passages/q-1"_s), 2);
        // Emitted once, when the passage was stored; the failure did not touch the cache.
        QCOMPARE(cacheChanged.count(), 1);
        QCOMPARE(f.session->passageCache().value(u"q-1"_s), passageView(u"q-1"_s));

        // Without a client an uncached passage gives nothing, while a cached one is still
        // returned.
        f.connected = false;
        QCOMPARE(runTask(f.session->passage(u"q-2"_s)), std::nullopt);
        QCOMPARE(runTask(f.session->passage(u"q-1"_s)), std::optional(passageView(u"q-1"_s)));
    }

    // Callers asking for a passage whose request is on its way wait for its
    // answer: one request, whatever it brings. (That a failure is not kept
    // is shown above.)
    void passagesOnTheirWayAreShared_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("answered") << 200;
        QTest::newRow("refused") << 500;
    }
    void passagesOnTheirWayAreShared()
    {
        QFETCH(int, status);
        Chat f;
        // What every caller should get: the passage on 200, nothing on refusal.
        const std::optional<PassageView> answered = status == 200 ? std::optional(passageView(u"q-1"_s)) : std::nullopt;
        f.service.route("GET", "/v1/passages/q-1",
            FakeResponse::held(status == 200 ? answer(passageView(u"q-1"_s)) : refusal(status)));
        QList<std::optional<PassageView>> results;
        // Each call starts a coroutine that waits on the same passage and appends its result when
        // answered.
        const auto ask = [&]() -> QCoro::Task<void> { results.append(co_await f.session->passage(u"q-1"_s)); };
        for (int i = 0; i < 3; ++i)
            ask();
        // Three callers, one request held at the service.
        QTRY_COMPARE(f.service.heldCount(), 1);
        settle();
        QCOMPARE(f.count(u"GET /v1/passages/q-1"_s), 1);
        // A fourth caller arriving after the request is known to be held also waits on it.
        ask();
        // Exactly one held response is released.
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(results.size(), 4);
        QCOMPARE(results, QList<std::optional<PassageView>>(4, answered));
        QCOMPARE(f.count(u"GET /v1/passages/q-1"_s), 1);
        // Only a successful answer is cached.
        QCOMPARE(f.session->passageCache().contains(u"q-1"_s), status == 200);
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(NotebookSessionChatTest)
#include "NotebookSessionChatTest.moc"
