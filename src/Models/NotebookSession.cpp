#include "Models/NotebookSession.h"

#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/NotebookSessionSteps.h"
#include "Models/ZozodadiEvent.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace Zozodadi {

using namespace OperationSteps;

namespace {

// A refresh that fails leaves what is on screen (the local copy, or nothing
// new); the reason goes to the log.
Q_LOGGING_CATEGORY(lcRefresh, "studio.daziziv.zozodadi.Refresh")

void logRefreshFailure(const QString& what)
{
    qCInfo(lcRefresh).noquote() << QStringLiteral("Zozodadi: %1: %2").arg(what, failureText());
}

} // namespace

const QString NotebookSession::missionEndedWithoutAnswer
    = QStringLiteral("A missão terminou sem resposta final do serviço.");
const QString NotebookSession::missionConnectionLost
    = QStringLiteral("Acompanhamento interrompido: a conexão com o serviço caiu. Quando o app se conectar de novo, "
                     "ele confere como a missão terminou.");

NotebookSession::NotebookSession(QString notebookID, LocalArchive archive, ClientProvider client,
    DazizivTelemetry::Telemetry& telemetry, QObject* parent)
    : QObject(parent)
    , m_notebookID(std::move(notebookID))
    , m_archive(std::move(archive))
    , m_client(std::move(client))
    , m_telemetry(telemetry)
{
    m_lostMissionCheck.setSingleShot(true);
    connect(&m_lostMissionCheck, &QTimer::timeout, this, [this] { resumeLostMission(); });
    m_productions = m_archive.loadProductions(m_notebookID);
    m_productionsKept = true;
    if (m_productions.isEmpty())
        return;
    const QString first = m_productions.constFirst().id;
    m_focus = NotebookFocus::production(first);
    m_productionDetail = m_archive.loadProduction(first);
    m_detailKept = true;
    // Started from the event loop, so that it finds the local detail in
    // place and the owner has had the chance to connect.
    QTimer::singleShot(0, this, [this] { loadFocus(); });
}

NotebookSession::~NotebookSession() = default;

// ---- plumbing ---------------------------------------------------------------

bool NotebookSession::live(const QPointer<NotebookSession>& session)
{
    // Not a guard against another thread: the session lives and dies on this
    // one. Testing the QPointer and then reading it again would be two loads
    // of its atomic pointer, and -Wnull-dereference would see a path where
    // the second is null; one read into a local keeps the build quiet.
    const NotebookSession* held = session.data();
    return held && !held->m_calledOff;
}

std::shared_ptr<NotebookSession> NotebookSession::hold()
{
    return weak_from_this().lock();
}

std::optional<ServiceClient> NotebookSession::clientUnder(const ServiceCancellation& cancellation) const
{
    const std::optional<ServiceClient> given = accountClient();
    if (!given)
        return std::nullopt;
    return given->cancellable(cancellation);
}

std::optional<ServiceClient> NotebookSession::accountClient() const
{
    if (m_calledOff || !m_client)
        return std::nullopt;
    return m_client();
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
    m_lostMissionCheck.stop();
    m_work.cancel();
    m_background.cancel();
}

QCoro::Task<bool> NotebookSession::succeeds(QCoro::Task<void> step)
{
    co_return (co_await attempt(done(std::move(step)), Failure::shown)).has_value();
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
            loadFocus();
        return;
    }
    m_focus = std::move(focus);
    Q_EMIT focusChanged();
    loadFocus();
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

bool NotebookSession::setProductions(QList<Production> productions)
{
    if (!store(m_productions, std::move(productions), &NotebookSession::productionsChanged))
        return false;
    m_productionsKept = false;
    return true;
}

bool NotebookSession::setProductionDetail(std::optional<ProductionDetail> detail)
{
    if (!store(m_productionDetail, std::move(detail), &NotebookSession::productionDetailChanged))
        return false;
    m_detailKept = false;
    return true;
}

void NotebookSession::keepProductionsCopy()
{
    try {
        m_archive.saveProductions(m_productions, m_notebookID);
        m_productionsKept = true;
    } catch (...) {
        m_productionsKept = false;
    }
}

void NotebookSession::keepDetailCopy()
{
    if (!m_productionDetail)
        return;
    try {
        m_archive.saveProduction(*m_productionDetail);
        m_detailKept = true;
    } catch (...) {
        m_detailKept = false;
        logRefreshFailure(QStringLiteral("cópia local da produção %1").arg(m_productionDetail->id));
    }
}

void NotebookSession::setMission(std::optional<MissionRun> mission, MissionSummary summary)
{
    // The events still waiting to be announced are announced before.
    m_missionAnnouncements.flush();
    m_missionSummary = std::move(summary);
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

// ---- focus -------------------------------------------------------------------

QCoro::Task<void> NotebookSession::loadFocus()
{
    // Taken also by a load that is skipped: what stands in for it on screen
    // is newer than any answer still on its way.
    const RequestTickets::Ticket ticket = m_focusLoads.take();
    if (std::exchange(m_suppressLoad, false))
        co_return;

    QPointer<NotebookSession> self(this);
    const NotebookFocus focus = m_focus;

    if (const std::optional<QString> id = focus.productionID()) {
        // The detail held is the local copy's or newer: it is not read again.
        if (!m_productionDetail || m_productionDetail->id != *id) {
            setProductionDetail(m_archive.loadProduction(*id));
            m_detailKept = true;
        }
        const std::optional<ServiceClient> client = backgroundClient();
        if (!client)
            co_return;
        std::optional<ProductionDetail> fresh;
        ++m_detailRequests[*id];
        try {
            fresh = co_await client->production(*id);
        } catch (...) {
            logRefreshFailure(QStringLiteral("produção %1").arg(*id));
        }
        if (self && --m_detailRequests[*id] == 0)
            m_detailRequests.remove(*id);
        // An answer a later load replaced (the production is no longer shown,
        // or was asked for again) is neither shown nor kept.
        if (!live(self) || !fresh || !m_focusLoads.isLatest(ticket))
            co_return;
        if (setProductionDetail(std::move(fresh)) || !m_detailKept)
            keepDetailCopy();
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
        // Messages a later load replaced (of a conversation the user has
        // left, or one asked for again) would replace newer ones on screen.
        if (live(self) && m_focusLoads.isLatest(ticket)) {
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
            logRefreshFailure(QStringLiteral("trechos da fonte %1").arg(focus.id()));
        }
        if (live(self) && m_focusLoads.isLatest(ticket))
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
        loadFocus();
        co_return;
    }
    if (!m_focus.isNewConversation())
        co_return;
    if (!m_productions.isEmpty())
        setFocus(NotebookFocus::production(m_productions.constFirst().id));
    else if (!m_conversations.isEmpty())
        setFocus(NotebookFocus::conversation(m_conversations.constFirst().id));
}
} // namespace Zozodadi
