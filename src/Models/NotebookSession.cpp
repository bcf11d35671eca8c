#include "Models/NotebookSession.h"

#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/OperationSteps.h"
#include "Models/ZozodadiEvent.h"
#include "Services/JobEventStream.h"
#include "Support/SafeFileName.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <qcorotimer.h>

namespace Zozodadi {

using namespace std::chrono_literals;
using namespace OperationSteps;

const QString NotebookSession::missionEndedWithoutAnswer
    = QStringLiteral("A missão terminou sem resposta final do serviço.");

namespace {

const QString placeholderID = QStringLiteral("pendente");

// A source whose watcher keeps ending while the service still says it is
// processing is watched again only after this pause, doubled each time.
constexpr std::chrono::milliseconds firstRewatchPause = 1s;
constexpr std::chrono::milliseconds longestRewatchPause = 60s;

} // namespace

NotebookSession::NotebookSession(QString notebookID, LocalArchive archive, ClientProvider client,
    DazizivTelemetry::Telemetry& telemetry, QObject* parent)
    : QObject(parent)
    , m_notebookID(std::move(notebookID))
    , m_archive(std::move(archive))
    , m_client(std::move(client))
    , m_telemetry(telemetry)
{
    m_productions = m_archive.loadProductions(m_notebookID);
    if (m_productions.isEmpty())
        return;
    const QString first = m_productions.constFirst().id;
    m_focus = NotebookFocus::production(first);
    m_productionDetail = m_archive.loadProduction(first);
    // Started from the event loop, so that it finds the local detail in
    // place and the owner has had the chance to connect.
    QTimer::singleShot(0, this, [this] { startFocusLoad(); });
}

NotebookSession::~NotebookSession() = default;

// ---- plumbing ---------------------------------------------------------------

bool NotebookSession::live(const QPointer<NotebookSession>& session)
{
    return session && !session->m_calledOff;
}

std::shared_ptr<NotebookSession> NotebookSession::hold()
{
    return weak_from_this().lock();
}

std::optional<ServiceClient> NotebookSession::clientUnder(const ServiceCancellation& cancellation) const
{
    if (m_calledOff || !m_client)
        return std::nullopt;
    const std::optional<ServiceClient> given = m_client();
    if (!given)
        return std::nullopt;
    return given->cancellable(cancellation);
}

std::optional<ServiceClient> NotebookSession::client() const
{
    return clientUnder(m_work);
}

std::optional<ServiceClient> NotebookSession::backgroundClient() const
{
    return clientUnder(m_background);
}

void NotebookSession::callOff()
{
    if (m_calledOff)
        return;
    m_calledOff = true;
    m_work.cancel();
    m_background.cancel();
}

template <class T> QCoro::Task<std::optional<T>> NotebookSession::attempt(QCoro::Task<T> step, Failure failure)
{
    QPointer<NotebookSession> self(this);
    Outcome<T> answer = co_await outcome(std::move(step));
    if (!live(self))
        co_return std::nullopt;
    if (!answer.value && failure == Failure::shown)
        setActionError(answer.error);
    co_return std::move(answer.value);
}

QCoro::Task<bool> NotebookSession::succeeds(QCoro::Task<void> step)
{
    co_return (co_await attempt(done(std::move(step)), Failure::shown)).has_value();
}

template <class T> void NotebookSession::store(T& field, T value, void (NotebookSession::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void NotebookSession::setSources(QList<Source> sources)
{
    store(m_sources, std::move(sources), &NotebookSession::sourcesChanged);
}

void NotebookSession::setConversations(QList<Conversation> conversations)
{
    store(m_conversations, std::move(conversations), &NotebookSession::conversationsChanged);
}

void NotebookSession::setFocus(NotebookFocus focus)
{
    if (focus == m_focus) {
        // The spinner would otherwise stay for good: nothing else asks again.
        if (missesProductionDetail())
            startFocusLoad();
        return;
    }
    m_focus = std::move(focus);
    ++m_focusMoves;
    Q_EMIT focusChanged();
    startFocusLoad();
}

void NotebookSession::setConversationQuery(QString query)
{
    store(m_conversationQuery, std::move(query), &NotebookSession::conversationQueryChanged);
    listConversations(backgroundClient());
}

void NotebookSession::setMessages(QList<Message> messages)
{
    store(m_messages, std::move(messages), &NotebookSession::messagesChanged);
}

void NotebookSession::setMessagesError(std::optional<QString> error)
{
    store(m_messagesError, std::move(error), &NotebookSession::messagesErrorChanged);
}

bool NotebookSession::missesProductionDetail() const
{
    const std::optional<QString> id = m_focus.productionID();
    return id && (!m_productionDetail || m_productionDetail->id != *id) && !m_detailRequests.contains(*id);
}

void NotebookSession::setDraft(QString draft)
{
    store(m_draft, std::move(draft), &NotebookSession::draftChanged);
}

void NotebookSession::setSending(bool sending)
{
    store(m_sending, sending, &NotebookSession::sendingChanged);
}

void NotebookSession::setSendError(std::optional<QString> error)
{
    store(m_sendError, std::move(error), &NotebookSession::sendErrorChanged);
}

void NotebookSession::setPassages(QList<Passage> passages)
{
    store(m_passages, std::move(passages), &NotebookSession::passagesChanged);
}

void NotebookSession::setActionError(std::optional<QString> error)
{
    store(m_actionError, std::move(error), &NotebookSession::actionErrorChanged);
}

void NotebookSession::setProductions(QList<Production> productions)
{
    store(m_productions, std::move(productions), &NotebookSession::productionsChanged);
}

void NotebookSession::setProductionDetail(std::optional<ProductionDetail> detail)
{
    store(m_productionDetail, std::move(detail), &NotebookSession::productionDetailChanged);
}

void NotebookSession::setMission(std::optional<MissionRun> mission)
{
    store(m_mission, std::move(mission), &NotebookSession::missionChanged);
}

void NotebookSession::setMissionError(std::optional<QString> error)
{
    store(m_missionError, std::move(error), &NotebookSession::missionErrorChanged);
}

void NotebookSession::setStartingMission(bool starting)
{
    store(m_startingMission, starting, &NotebookSession::startingMissionChanged);
}

void NotebookSession::setOnProductionCreated(ProductionCreatedHook hook)
{
    // A function cannot be compared: every store is news.
    m_onProductionCreated = std::move(hook);
    Q_EMIT onProductionCreatedChanged();
}

std::optional<Conversation> NotebookSession::currentConversation() const
{
    const std::optional<QString> id = m_focus.conversationID();
    if (!id)
        return std::nullopt;
    for (const Conversation& conversation : m_conversations) {
        if (conversation.id == *id)
            return conversation;
    }
    return std::nullopt;
}

std::optional<Source> NotebookSession::currentSource() const
{
    const std::optional<QString> id = m_focus.sourceID();
    if (!id)
        return std::nullopt;
    for (const Source& source : m_sources) {
        if (source.id == *id)
            return source;
    }
    return std::nullopt;
}

// ---- focus and lists --------------------------------------------------------

void NotebookSession::startFocusLoad()
{
    loadFocus();
}

QCoro::Task<void> NotebookSession::loadFocus()
{
    if (std::exchange(m_suppressLoad, false))
        co_return;

    QPointer<NotebookSession> self(this);
    const NotebookFocus focus = m_focus;

    if (const std::optional<QString> id = focus.productionID()) {
        std::optional<ProductionDetail> local = m_archive.loadProduction(*id);
        if (!m_productionDetail || m_productionDetail->id != *id)
            setProductionDetail(std::move(local));
        const std::optional<ServiceClient> client = backgroundClient();
        if (!client)
            co_return;
        std::optional<ProductionDetail> fresh;
        ++m_detailRequests[*id];
        try {
            fresh = co_await client->production(*id);
        } catch (...) {
        }
        if (self && --m_detailRequests[*id] == 0)
            m_detailRequests.remove(*id);
        // An answer for a production no longer shown is neither shown nor kept.
        if (!live(self) || !fresh || m_focus != focus)
            co_return;
        setProductionDetail(fresh);
        try {
            m_archive.saveProduction(*fresh);
        } catch (...) {
        }
        co_return;
    }

    const std::optional<ServiceClient> client = backgroundClient();
    if (!client)
        co_return;

    switch (focus.kind()) {
    case NotebookFocus::Kind::conversation: {
        setSendError(std::nullopt);
        setMessagesError(std::nullopt);
        QList<Message> messages;
        std::optional<QString> failure;
        try {
            messages = co_await client->messages(focus.id());
        } catch (...) {
            // No copy of them is kept: without the service the conversation
            // would look empty, as if nothing had been said in it.
            failure = QStringLiteral("Não foi possível ler as mensagens desta conversa. ") + failureText();
        }
        // Messages of a conversation the user has left would replace the
        // ones on screen.
        if (live(self) && m_focus == focus) {
            setMessages(std::move(messages));
            setMessagesError(std::move(failure));
        }
        break;
    }
    case NotebookFocus::Kind::source: {
        setPassages({});
        const std::optional<Source> listed = currentSource();
        if (!listed || listed->status != SourceStatus::ready)
            break;
        QList<Passage> passages;
        try {
            passages = co_await client->passages(focus.id(), 500, 0);
        } catch (...) {
        }
        if (live(self) && m_focus == focus)
            setPassages(std::move(passages));
        break;
    }
    case NotebookFocus::Kind::newConversation:
        setMessages({});
        setMessagesError(std::nullopt);
        setSendError(std::nullopt);
        break;
    case NotebookFocus::Kind::production:
        break;
    }
}

QCoro::Task<void> NotebookSession::load()
{
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    co_await reloadSources();
    if (!live(self))
        co_return;
    co_await reloadConversations();
    if (!live(self))
        co_return;
    co_await reloadProductions();
    if (!live(self))
        co_return;
    // A detail the service could not give before may come now.
    if (missesProductionDetail()) {
        startFocusLoad();
        co_return;
    }
    if (!m_focus.isNewConversation())
        co_return;
    if (!m_productions.isEmpty())
        setFocus(NotebookFocus::production(m_productions.constFirst().id));
    else if (!m_conversations.isEmpty())
        setFocus(NotebookFocus::conversation(m_conversations.constFirst().id));
}

QCoro::Task<void> NotebookSession::reloadSources()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    std::optional<QList<Source>> sources = co_await attempt(client->sources(m_notebookID), Failure::shown);
    if (!sources)
        co_return;
    setSources(std::move(*sources));

    // A source that is no longer processing has had its last pause.
    for (auto it = m_rewatchPauses.begin(); it != m_rewatchPauses.end();) {
        const QString& id = it.key();
        const bool processing = std::any_of(m_sources.cbegin(), m_sources.cend(),
            [&](const Source& source) { return source.id == id && source.status == SourceStatus::processing; });
        it = processing ? std::next(it) : m_rewatchPauses.erase(it);
    }
    // A copy: a watcher may change the list while this goes through it.
    const QList<Source> listed = m_sources;
    for (const Source& source : listed) {
        if (source.status == SourceStatus::processing)
            watch(source);
    }
}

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
    // The answer to a search the user has since changed is dropped, failure
    // included: the listing of the current text follows.
    if (!live(self) || m_conversationQuery != query)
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

QCoro::Task<void> NotebookSession::reloadProductions()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    std::optional<QList<Production>> productions = co_await attempt(client->productions(m_notebookID), Failure::silent);
    if (!productions)
        co_return;
    setProductions(std::move(*productions));
    try {
        m_archive.saveProductions(m_productions, m_notebookID);
    } catch (...) {
    }
}

// ---- job watchers -----------------------------------------------------------

void NotebookSession::watch(const Source& source)
{
    if (m_watchers.contains(source.id) || !source.jobId)
        return;
    const std::optional<ServiceClient> client = backgroundClient();
    if (!client)
        return;
    std::chrono::milliseconds pause = 0ms;
    if (const auto it = m_rewatchPauses.find(source.id); it != m_rewatchPauses.end()) {
        pause = *it;
        *it = std::min(pause * 2, longestRewatchPause);
    }
    m_watchers.insert(source.id);
    follow(*client, source, pause);
}

QCoro::Task<void> NotebookSession::follow(ServiceClient client, Source source, std::chrono::milliseconds pause)
{
    QPointer<NotebookSession> self(this);
    if (pause > 0ms) {
        co_await QCoro::sleepFor(pause);
        if (!live(self))
            co_return;
    }
    {
        // The events themselves do not matter, only that the job is over; a
        // failed stream ends the watch like a finished one.
        const std::unique_ptr<JobEventStream> stream = client.events(*source.jobId, 0);
        try {
            while (co_await stream->next()) { }
        } catch (...) {
        }
    }
    if (!live(self))
        co_return;

    // Removed before the reload, so that a source still processing is watched
    // again, after its pause.
    m_watchers.remove(source.id);
    if (!m_rewatchPauses.contains(source.id))
        m_rewatchPauses.insert(source.id, firstRewatchPause);
    co_await reloadSources();
    if (live(self) && m_focus == NotebookFocus::source(source.id))
        co_await loadFocus();
}

// ---- sources ----------------------------------------------------------------

QCoro::Task<void> NotebookSession::addFile(QString path)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    setActionError(std::nullopt);
    co_await takeIn(client->uploadSource(m_notebookID, path), ZozodadiSourceKind::file);
}

QCoro::Task<bool> NotebookSession::addURL(QString url)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return false;
    setActionError(std::nullopt);
    co_return co_await takeIn(client->addURLSource(m_notebookID, url), ZozodadiSourceKind::url);
}

QCoro::Task<bool> NotebookSession::takeIn(QCoro::Task<Source> request, ZozodadiSourceKind kind)
{
    QPointer<NotebookSession> self(this);
    const std::optional<Source> added = co_await attempt(std::move(request), Failure::shown);
    if (!live(self))
        co_return added.has_value();
    if (!added) {
        m_telemetry.record(ZozodadiEvent::sourceAddFailed, kind);
        co_return false;
    }
    setSources(m_sources + QList<Source> { *added });
    setFocus(NotebookFocus::source(added->id));
    watch(*added);
    m_telemetry.record(ZozodadiEvent::sourceAdded, kind);
    co_return true;
}

QCoro::Task<void> NotebookSession::sendToSources()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Conversation> conversation = currentConversation();
    if (!client || !conversation)
        co_return;
    QPointer<NotebookSession> self(this);
    setActionError(std::nullopt);
    // The new source comes with the listing that follows.
    if (!co_await attempt(client->sendToSources(conversation->id), Failure::shown))
        co_return;
    co_await reloadSources();
    if (live(self))
        co_await reloadConversations();
}

// ---- chat -------------------------------------------------------------------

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
    const quint64 focusMoves = m_focusMoves;

    const auto placeholder = [&](QString conversationID) {
        return Message { .id = placeholderID,
            .conversationId = std::move(conversationID),
            .role = MessageRole::user,
            .text = text,
            .createdAt = QDateTime::currentDateTimeUtc() };
    };
    std::optional<Exchange> exchange;
    try {
        if (const std::optional<Conversation> conversation = currentConversation()) {
            setMessages(m_messages + QList<Message> { placeholder(conversation->id) });
            setDraft(QString());
            exchange = co_await client->sendMessage(conversation->id, text);
        } else {
            setDraft(QString());
            setMessages({ placeholder(QString()) });
            exchange = co_await client->startConversation(m_notebookID, text);
        }
    } catch (...) {
        const QString error = failureText();
        if (!live(self))
            co_return;
        setMessages(without(m_messages, placeholderID));
        setDraft(text);
        setSendError(error);
        m_telemetry.record(ZozodadiEvent::questionFailed);
        setSending(false);
        co_return;
    }
    if (!live(self))
        co_return;
    apply(*exchange, focusMoves);
    m_telemetry.record(ZozodadiEvent::questionAsked);
    setSending(false);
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
    const quint64 focusMoves = m_focusMoves;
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
        apply(*exchange, focusMoves);
    else
        setSendError(error);
    setSending(false);
}

void NotebookSession::apply(const Exchange& exchange, quint64 focusMoves)
{
    const QString id = exchange.conversation.id;
    editConversations({ .merged = exchange.conversation });

    const NotebookFocus answered = NotebookFocus::conversation(id);
    if (focusMoves != m_focusMoves) {
        // The user looked elsewhere while the question was on its way: the
        // messages on screen are not the ones it was asked in. The answer's
        // conversation is focused and its messages are read from the service.
        setMessages(without(m_messages, placeholderID));
        if (m_focus == answered)
            startFocusLoad();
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
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return std::nullopt;
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    std::optional<PassageView> view;
    try {
        view = co_await client->passage(id);
    } catch (...) {
        co_return std::nullopt;
    }
    if (live(self)) {
        PassageCache cache = m_passageCache;
        cache.insert(id, *view);
        store(m_passageCache, std::move(cache), &NotebookSession::passageCacheChanged);
    }
    co_return view;
}

// ---- productions ------------------------------------------------------------

QCoro::Task<void> NotebookSession::startMission(MissionCreate request)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client || m_startingMission || (m_mission && !m_mission->finished()))
        co_return;
    QPointer<NotebookSession> self(this);
    setMissionError(std::nullopt);
    setStartingMission(true);
    const ZozodadiFormat format = formatFor(request.format);

    std::optional<Job> job;
    try {
        job = co_await client->createMission(m_notebookID, request);
    } catch (...) {
        const QString text = failureText();
        if (!live(self))
            co_return;
        setMissionError(text);
        setStartingMission(false);
        m_telemetry.recordFailure(ZozodadiEvent::productionFailed, format);
        co_return;
    }
    if (!live(self))
        co_return;

    // The run this call follows; `mission` shows it as long as no later
    // start has replaced it.
    MissionRun run { *job };
    const auto publish = [&] {
        if (!m_mission || m_mission->job == run.job)
            setMission(run);
    };
    setMission(run);
    // Cleared only once the run is shown, so that no moment lets a second
    // start through.
    setStartingMission(false);
    m_telemetry.record(ZozodadiEvent::productionStarted, format);

    {
        const std::unique_ptr<JobEventStream> stream = client->events(job->id, 0);
        try {
            while (const std::optional<JobEvent> event = co_await stream->next()) {
                if (!live(self))
                    co_return;
                run.events.append(*event);
                publish();
            }
        } catch (...) {
            run.error = failureText();
        }
    }
    if (!live(self))
        co_return;
    // A stream that stops before the job completed or failed gave no answer:
    // the run failed, and it does not block the next production.
    if (!run.finished())
        run.error = missionEndedWithoutAnswer;
    publish();

    co_await reloadProductions();
    if (!live(self))
        co_return;
    if (!run.failed() && !m_productions.isEmpty()) {
        m_telemetry.record(ZozodadiEvent::productionCompleted, format);
        setFocus(NotebookFocus::production(m_productions.constFirst().id));
        if (m_onProductionCreated)
            m_onProductionCreated();
    } else {
        m_telemetry.recordFailure(ZozodadiEvent::productionFailed, format);
    }
}

// ---- deletions --------------------------------------------------------------

QCoro::Task<void> NotebookSession::remove(Source source)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    if (!co_await succeeds(client->deleteSource(source.id)))
        co_return;
    setSources(without(m_sources, source.id));
    if (m_focus == NotebookFocus::source(source.id))
        setFocus(NotebookFocus::newConversation());
    co_await reloadConversations();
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

QCoro::Task<void> NotebookSession::remove(Production production)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    if (!co_await succeeds(client->deleteProduction(production.id)))
        co_return;
    setProductions(without(m_productions, production.id));
    // The local clean-up is best effort: the service has already let go.
    try {
        m_archive.removeProduction(production.id);
    } catch (...) {
    }
    try {
        m_archive.saveProductions(m_productions, m_notebookID);
    } catch (...) {
    }
    // The same safe-name rule as every path built from a service id: an id
    // that could name another file removes none.
    const QString audio = safeFilePath(m_archive.productionsDirectory(), production.id, QStringLiteral(".m4a"));
    if (!audio.isEmpty())
        QFile::remove(audio);
    if (m_focus == NotebookFocus::production(production.id))
        setFocus(NotebookFocus::newConversation());
}

} // namespace Zozodadi
