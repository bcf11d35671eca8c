#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/NotebookSession.h"
#include "Models/NotebookSessionSteps.h"
#include "Models/ZozodadiEvent.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <algorithm>

namespace Zozodadi {

using namespace OperationSteps;

namespace {

Q_LOGGING_CATEGORY(lcPassages, "studio.daziziv.zozodadi.Passages")

const QString placeholderID = QStringLiteral("pendente");

// After a new conversation's question failed, the conversations the service
// lists beyond those known are searched for it; a question opens one new
// conversation, and more than a few are others' doing.
constexpr int newConversationsChecked = 3;

} // namespace

// ---- chat -------------------------------------------------------------------

QCoro::Task<void> NotebookSession::reloadConversations()
{
    const auto keep = hold();
    co_await listConversations(client());
}

QCoro::Task<void> NotebookSession::listConversations(std::optional<ServiceClient> client)
{
    if (!client)
        co_return;
    QPointer<NotebookSession> self(this);
    const RequestTickets::Ticket ticket = m_listings.take();
    const QString query = m_conversationQuery;
    const quint64 firstLaterEdit = m_conversationEditCount;
    ++m_listingsOnTheirWay;
    std::optional<QList<Conversation>> conversations;
    std::optional<QString> error;
    try {
        conversations = co_await client->conversations(m_notebookID, query);
    } catch (...) {
        error = failureText();
    }
    if (!self)
        co_return;
    QList<ConversationEdit> edits;
    if (--m_listingsOnTheirWay == 0)
        edits = std::exchange(m_conversationEdits, {});
    else
        edits = m_conversationEdits;
    // The answer to a listing asked again since (the user changed the search
    // text, or the list was reloaded) is dropped, failure included: the
    // later listing's answer follows.
    if (!live(self) || !m_listings.isLatest(ticket))
        co_return;
    if (!conversations) {
        setActionError(error);
        co_return;
    }
    // The service answered as things stood when it was asked: a conversation
    // a chat answer brought since, or one deleted since, would otherwise come
    // and go with this answer.
    for (const ConversationEdit& edit : std::as_const(edits)) {
        if (edit.number >= firstLaterEdit)
            replay(*conversations, edit);
    }
    setConversations(std::move(*conversations));
}

void NotebookSession::replay(QList<Conversation>& conversations, const ConversationEdit& edit)
{
    if (!edit.merged) {
        conversations.removeIf([&](const Conversation& conversation) { return conversation.id == edit.removedID; });
        return;
    }
    const auto listed = std::find_if(conversations.begin(), conversations.end(),
        [&](const Conversation& conversation) { return conversation.id == edit.merged->id; });
    if (listed != conversations.end())
        *listed = *edit.merged;
    else
        conversations.prepend(*edit.merged);
}

void NotebookSession::editConversations(ConversationEdit edit)
{
    edit.number = m_conversationEditCount++;
    QList<Conversation> conversations = m_conversations;
    replay(conversations, edit);
    setConversations(std::move(conversations));
    if (m_listingsOnTheirWay > 0)
        m_conversationEdits.append(std::move(edit));
}

QCoro::Task<void> NotebookSession::send()
{
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || m_sending)
        co_return;
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    setSending(true);
    setSendError(std::nullopt);
    const RequestTickets::Ticket shownLoad = m_focusLoads.latest();

    const auto placeholder = [&](QString conversationID) {
        return Message { .id = placeholderID,
            .conversationId = std::move(conversationID),
            .role = MessageRole::user,
            .text = text,
            .createdAt = QDateTime::currentDateTimeUtc() };
    };
    // What the service held where the question goes, as this screen knew it:
    // the conversation's messages, or the notebook's conversations.
    const std::optional<Conversation> conversation = currentConversation();
    QSet<QString> known;
    if (conversation) {
        for (const Message& message : std::as_const(m_messages))
            known.insert(message.id);
    } else {
        for (const Conversation& listed : std::as_const(m_conversations))
            known.insert(listed.id);
    }
    std::optional<Exchange> exchange;
    QString error;
    try {
        if (conversation) {
            setMessages(m_messages + QList<Message> { placeholder(conversation->id) });
            setDraft(QString());
            exchange = co_await client->sendMessage(conversation->id, text);
        } else {
            setDraft(QString());
            setMessages({ placeholder(QString()) });
            exchange = co_await client->startConversation(m_notebookID, text);
        }
    } catch (...) {
        error = failureText();
    }
    if (!live(self))
        co_return;
    if (!exchange) {
        // The service may have kept the question although its answer never
        // came, or came unreadable: the screen shows what it holds, and a
        // question it holds is not offered for sending a second time. The
        // composer stays disabled meanwhile.
        const std::optional<QString> where = conversation ? std::optional(conversation->id) : std::nullopt;
        const bool kept = co_await showKeptQuestion(*client, where, text, known, shownLoad);
        if (!live(self))
            co_return;
        setMessages(without(m_messages, placeholderID));
        if (!kept)
            setDraft(text);
        setSendError(error);
        m_telemetry.record(ZozodadiEvent::questionFailed);
        setSending(false);
        co_return;
    }
    apply(*exchange, shownLoad);
    m_telemetry.record(ZozodadiEvent::questionAsked);
    setSending(false);
}

QCoro::Task<bool> NotebookSession::showKeptQuestion(ServiceClient client, std::optional<QString> conversationID,
    QString text, QSet<QString> known, RequestTickets::Ticket shownLoad)
{
    QPointer<NotebookSession> self(this);
    const auto asks = [&text](const Message& message) {
        return message.role == MessageRole::user && message.text.trimmed() == text;
    };
    if (conversationID) {
        Outcome<QList<Message>> messages = co_await outcome(client.messages(*conversationID));
        if (!live(self) || !messages.value)
            co_return false;
        const bool kept = std::any_of(messages.value->cbegin(), messages.value->cend(),
            [&](const Message& message) { return asks(message) && !known.contains(message.id); });
        // Unless the user has looked elsewhere meanwhile.
        if (m_focusLoads.isLatest(shownLoad))
            setMessages(std::move(*messages.value));
        co_return kept;
    }
    // A new conversation: one the service made for the question opens with it.
    Outcome<QList<Conversation>> listed = co_await outcome(client.conversations(m_notebookID));
    if (!live(self) || !listed.value)
        co_return false;
    int checked = 0;
    for (const Conversation& made : std::as_const(*listed.value)) {
        if (known.contains(made.id))
            continue;
        if (checked++ == newConversationsChecked)
            break;
        Outcome<QList<Message>> messages = co_await outcome(client.messages(made.id));
        if (!live(self))
            co_return false;
        if (!messages.value || messages.value->isEmpty() || !asks(messages.value->constFirst()))
            continue;
        editConversations({ .merged = made });
        const NotebookFocus answered = NotebookFocus::conversation(made.id);
        if (m_focusLoads.isLatest(shownLoad)) {
            setMessages(std::move(*messages.value));
            if (m_focus != answered) {
                // The messages just read stay: the load this change starts is skipped.
                m_suppressLoad = true;
                setFocus(answered);
            }
        }
        co_return true;
    }
    co_return false;
}

QCoro::Task<void> NotebookSession::retry(Message message)
{
    const std::optional<ServiceClient> client = this->client();
    if (!client || m_sending)
        co_return;
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    setSending(true);
    setSendError(std::nullopt);
    const RequestTickets::Ticket shownLoad = m_focusLoads.latest();
    std::optional<Exchange> exchange;
    std::optional<QString> error;
    try {
        exchange = co_await client->retry(message.id);
    } catch (...) {
        error = failureText();
    }
    if (!live(self))
        co_return;
    if (exchange)
        apply(*exchange, shownLoad);
    else
        setSendError(error);
    setSending(false);
}

void NotebookSession::apply(const Exchange& exchange, RequestTickets::Ticket shownLoad)
{
    const QString id = exchange.conversation.id;
    editConversations({ .merged = exchange.conversation });

    const NotebookFocus answered = NotebookFocus::conversation(id);
    if (!m_focusLoads.isLatest(shownLoad)) {
        // The user looked elsewhere while the question was on its way: the
        // messages on screen are not the ones it was asked in. The answer's
        // conversation is focused and its messages are read from the service.
        setMessages(without(m_messages, placeholderID));
        if (m_focus == answered)
            loadFocus();
        else
            setFocus(answered);
        return;
    }

    QList<Message> messages = m_messages;
    messages.removeIf(
        [&](const Message& message) { return message.id == placeholderID || message.id == exchange.user.id; });
    messages.append(exchange.user);
    if (exchange.assistant)
        messages.append(*exchange.assistant);
    setMessages(std::move(messages));
    if (m_focus != answered) {
        // The messages just merged stay: the load this change starts is skipped.
        m_suppressLoad = true;
        setFocus(answered);
    }
}

QCoro::Task<std::optional<PassageView>> NotebookSession::passage(QString id)
{
    if (const auto cached = m_passageCache.constFind(id); cached != m_passageCache.cend())
        co_return *cached;
    QPointer<NotebookSession> self(this);
    const auto keep = hold();
    // Chips citing the same passage, or brought into sight again, ask while
    // the first answer is on its way: they wait for that one.
    if (const auto asked = m_passageRequests.constFind(id); asked != m_passageRequests.cend()) {
        const QFuture<void> answered = *asked;
        co_await answered;
        if (!live(self))
            co_return std::nullopt;
        const auto cached = m_passageCache.constFind(id);
        co_return cached != m_passageCache.cend() ? std::optional(*cached) : std::nullopt;
    }
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return std::nullopt;
    QPromise<void> answered;
    answered.start();
    m_passageRequests.insert(id, answered.future());
    std::optional<PassageView> view;
    QString failure;
    try {
        view = co_await client->passage(id);
    } catch (...) {
        failure = failureText();
    }
    if (self)
        m_passageRequests.remove(id);
    // The caller shows that the passage could not be had; why, only the
    // log tells (nothing, for a session called off or gone).
    if (live(self) && !view)
        qCInfo(lcPassages).noquote() << QStringLiteral("Zozodadi: trecho %1: %2").arg(id, failure);
    if (live(self) && view) {
        PassageCache cache = m_passageCache;
        cache.insert(id, *view);
        store(m_passageCache, std::move(cache), &NotebookSession::passageCacheChanged);
    }
    // Those waiting read the cache.
    answered.finish();
    co_return view;
}

QCoro::Task<void> NotebookSession::remove(Conversation conversation)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    if (!co_await succeeds(client->deleteConversation(conversation.id)))
        co_return;
    editConversations({ .removedID = conversation.id });
    if (m_focus == NotebookFocus::conversation(conversation.id))
        setFocus(NotebookFocus::newConversation());
}

} // namespace Zozodadi
