#pragma once

#include "Models/ChangeThrottle.h"
#include "Models/Contracts/Contracts.h"
#include "Models/MissionRun.h"
#include "Models/MissionSummary.h"
#include "Models/NotebookFocus.h"
#include "Models/RequestTickets.h"
#include "Models/ZozodadiEvent.h"
#include "Services/LocalArchive.h"
#include "Services/ServiceCancellation.h"
#include "Services/ServiceClient.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace DazizivTelemetry {
class Telemetry;
}

namespace Zozodadi {

using PassageCache = QHash<QString, PassageView>;
using ProductionCreatedHook = std::function<void()>;
// Asked anew at the start of every service step; none when no service is
// configured or the owner is gone. The application model answers, every time,
// the client of the account the session was opened in.
using ClientProvider = std::function<std::optional<ServiceClient>()>;

// The one open notebook: its sources and the following of their reading, its
// conversations and the chat of the focused one, the passages of the focused
// source and the passages fetched for citations, its productions, the detail
// of the focused production, the production mission being followed, and the
// error texts the views show beside the controls that failed.
//
// Views write `focus`, `draft` and `conversationQuery`, the owner writes
// `onProductionCreated`; everything else is written by the session. Every
// property notifies only when a store changes its value; the hook notifies
// on every store. Nothing throws: without a client every service step is
// skipped, and failures end in an error text or an empty result.
//
// Lifetime. The owner keeps the session in a std::shared_ptr. An operation
// (every public coroutine) holds the session until it returns, so a session
// the owner has replaced still finishes what the user started: a question is
// merged, a mission followed to its end records its events and calls the
// hook, a deletion removes its local files. The session's own background
// work holds it weakly and is called off when it goes: the job watchers, the
// loads started by a change of focus and the listings started by the search
// text (their results would only reach a session nobody shows). A session
// owned otherwise (by a QObject parent) keeps nothing alive: its operations
// stop quietly when it is deleted.
//
// An owner that leaves the account the session was opened in calls it off
// (callOff): whatever it still does with the service ends there, and no
// answer of that account reaches the session afterwards.
//
// Main thread only.
class NotebookSession : public QObject, public std::enable_shared_from_this<NotebookSession> {
    Q_OBJECT
    Q_PROPERTY(QList<Source> sources READ sources NOTIFY sourcesChanged)
    Q_PROPERTY(QList<Conversation> conversations READ conversations NOTIFY conversationsChanged)
    Q_PROPERTY(Zozodadi::NotebookFocus focus READ focus WRITE setFocus NOTIFY focusChanged)
    Q_PROPERTY(
        QString conversationQuery READ conversationQuery WRITE setConversationQuery NOTIFY conversationQueryChanged)
    Q_PROPERTY(QList<Message> messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(std::optional<QString> messagesError READ messagesError NOTIFY messagesErrorChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(std::optional<QString> sendError READ sendError NOTIFY sendErrorChanged)
    Q_PROPERTY(QList<Passage> passages READ passages NOTIFY passagesChanged)
    Q_PROPERTY(Zozodadi::PassageCache passageCache READ passageCache NOTIFY passageCacheChanged)
    Q_PROPERTY(std::optional<QString> actionError READ actionError NOTIFY actionErrorChanged)
    Q_PROPERTY(QList<Production> productions READ productions NOTIFY productionsChanged)
    Q_PROPERTY(std::optional<ProductionDetail> productionDetail READ productionDetail NOTIFY productionDetailChanged)
    Q_PROPERTY(std::optional<Zozodadi::MissionRun> mission READ mission NOTIFY missionChanged)
    Q_PROPERTY(std::optional<QString> missionError READ missionError NOTIFY missionErrorChanged)
    Q_PROPERTY(bool startingMission READ startingMission NOTIFY startingMissionChanged)
    Q_PROPERTY(Zozodadi::ProductionCreatedHook onProductionCreated READ onProductionCreated WRITE setOnProductionCreated
            NOTIFY onProductionCreatedChanged)

public:
    // The text a mission's run gets when its event stream ends before the
    // job completed or failed.
    static const QString missionEndedWithoutAnswer;
    // The text of a run whose events stopped because the service could not
    // be reached (MissionRun::connectionLost).
    static const QString missionConnectionLost;
    // The events of a running mission are announced (missionChanged) at
    // most once in this interval, and the first after a quiet one at once:
    // a view redraws ten times a second at most, however fast the events
    // come, which still looks live.
    static constexpr std::chrono::milliseconds missionAnnounceInterval { 100 };

    // Reads the notebook's local production list; when it has a first
    // production, focuses it and shows its local detail. The load of that
    // focus (the service's fresh detail) starts from the event loop, once
    // creation is over. Sends nothing itself. `telemetry` records the
    // session's analytics events and must outlive it.
    NotebookSession(QString notebookID, LocalArchive archive, ClientProvider client,
        DazizivTelemetry::Telemetry& telemetry, QObject* parent = nullptr);
    ~NotebookSession() override;

    const QString& notebookID() const { return m_notebookID; }

    const QList<Source>& sources() const { return m_sources; }
    const QList<Conversation>& conversations() const { return m_conversations; }
    const NotebookFocus& focus() const { return m_focus; }
    // A different focus starts a load of what it needs; the focus it already
    // holds starts nothing, but for a production whose detail is not at hand
    // (none was kept and the service could not be reached): choosing it
    // again asks again.
    void setFocus(NotebookFocus focus);
    const QString& conversationQuery() const { return m_conversationQuery; }
    // Every store, also of the text it holds, lists the conversations again.
    void setConversationQuery(QString query);
    const QList<Message>& messages() const { return m_messages; }
    // Why the focused conversation's messages could not be read; none while
    // they could, and for any other focus.
    const std::optional<QString>& messagesError() const { return m_messagesError; }
    const QString& draft() const { return m_draft; }
    void setDraft(QString draft);
    bool sending() const { return m_sending; }
    const std::optional<QString>& sendError() const { return m_sendError; }
    const QList<Passage>& passages() const { return m_passages; }
    const PassageCache& passageCache() const { return m_passageCache; }
    const std::optional<QString>& actionError() const { return m_actionError; }
    const QList<Production>& productions() const { return m_productions; }
    const std::optional<ProductionDetail>& productionDetail() const { return m_productionDetail; }
    const std::optional<MissionRun>& mission() const { return m_mission; }
    // The steps of `mission` and their counts, folded as its events arrive;
    // empty without a mission. Views read it instead of folding the run
    // again, and keep no copy of it, which would make the next event copy
    // every step.
    const MissionSummary& missionSummary() const { return m_missionSummary; }
    const std::optional<QString>& missionError() const { return m_missionError; }
    // A start is waiting for the service to create its mission: until the
    // answer comes no run shows it, so this is what keeps a second press from
    // starting a second mission.
    bool startingMission() const { return m_startingMission; }
    const ProductionCreatedHook& onProductionCreated() const { return m_onProductionCreated; }
    // Called, without arguments, after a mission that did not fail once the
    // reloaded production list has a first production.
    void setOnProductionCreated(ProductionCreatedHook hook);

    // For an owner that left the account the session belongs to: every
    // exchange still running is called off, and its answer or failure
    // changes nothing, shows nothing and records nothing; from then on the
    // session acts as without a client.
    void callOff();
    bool isCalledOff() const { return m_calledOff; }
    // The client of the account the session was opened in, for work done on
    // its behalf that outlives it (the player's download of a production's
    // audio); none without a service, and once the session is called off.
    std::optional<ServiceClient> accountClient() const;

    // The focused conversation or source as listed; none when the focus is of
    // another kind or its id is not listed. They change with `focus` and the
    // lists, and notify through their signals.
    std::optional<Conversation> currentConversation() const;
    std::optional<Source> currentSource() const;

    // Sources, conversations and productions from the service, one after the
    // other; then, while the focus is still the new conversation, focuses
    // the first production, else the first conversation; while it is a
    // production whose detail is not at hand, asks for that detail again.
    QCoro::Task<void> load();
    // A failure sets `actionError` and keeps the list. Every source listed
    // as processing gets a watcher of its reading job.
    QCoro::Task<void> reloadSources();
    // The conversations the service selects for `conversationQuery`. A
    // failure sets `actionError` and keeps the list.
    QCoro::Task<void> reloadConversations();
    // Also writes the local copy. A failure keeps the list, silently.
    QCoro::Task<void> reloadProductions();

    // ---- sources -------------------------------------------------------
    // Upload a local file or add a link as a new source; it is appended,
    // focused and watched. Both clear `actionError` first.
    QCoro::Task<void> addFile(QString path);
    // True when the service accepted the link; the text is sent as given.
    QCoro::Task<bool> addURL(QString url);
    // The conversation on screen becomes a source of its own.
    QCoro::Task<void> sendToSources();

    // ---- chat ----------------------------------------------------------
    // Sends the trimmed draft, showing it meanwhile as the placeholder
    // message "pendente"; merges the answer. A failure sets `sendError` and
    // reads again what the service holds where the question was asked (the
    // conversation's messages; for a new conversation, one the service made
    // for it), which the screen then shows: the service may have kept the
    // question although its answer was lost or unreadable. Unless it did,
    // the trimmed text goes back into `draft`.
    QCoro::Task<void> send();
    // Asks the service to answer `message` again; merges the answer.
    QCoro::Task<void> retry(Message message);
    // The passage a citation points to, from the cache or the service; none
    // when it cannot be fetched (a later call asks again). A call for a
    // passage already asked for and not yet answered waits for that answer
    // instead of asking again.
    QCoro::Task<std::optional<PassageView>> passage(QString id);

    // ---- productions ---------------------------------------------------
    // Starts a production and follows its mission to the end; returns then.
    // Does nothing while another start waits for the service's answer or the
    // current run has not finished. When its events stop because the service
    // cannot be reached, neither for the feed nor for the job, the run shows
    // the connection lost (MissionRun::connectionLost) and its end waits for
    // resumeLostMission().
    QCoro::Task<void> startMission(MissionCreate request);
    // When the run shown lost its connection, the job is read again and, if
    // the service knows it, its events are followed from the last one
    // received to the job's end, as after the start: the run goes on or ends
    // as the job did, and the productions are read again. While the service
    // still cannot be reached the run stays as it is, for the next check;
    // any other answer ends the run with its text. Does nothing for any
    // other run. The session checks by itself while a run has lost its
    // connection (firstLostMissionCheck); the owner's connection check that
    // found the service checks at once.
    QCoro::Task<void> resumeLostMission();
    // While the run shown has lost its connection, the session asks the
    // service again by itself: this long after the loss, then twice as long
    // each time the service still cannot be reached, up to the longest; and
    // at once whenever the system says the network came back.
    static constexpr std::chrono::milliseconds firstLostMissionCheck { 3000 };
    static constexpr std::chrono::milliseconds longestLostMissionCheck { 60000 };
    // Other pauses than those (tests shorten them).
    void setLostMissionChecks(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    // The pause the check waited for now was set to; none while no check
    // waits.
    std::optional<std::chrono::milliseconds> lostMissionCheckPause() const;

    // ---- deletions -----------------------------------------------------
    // None clears `actionError` first; a failure sets it. A focused item's
    // removal returns the focus to the new conversation.
    QCoro::Task<void> remove(Source source);
    QCoro::Task<void> remove(Conversation conversation);
    // Also removes the production's local detail, its entry in the local
    // list and its downloaded audio; leaves `productionDetail` as it is.
    QCoro::Task<void> remove(Production production);

Q_SIGNALS:
    void sourcesChanged();
    void conversationsChanged();
    void focusChanged();
    void conversationQueryChanged();
    void messagesChanged();
    void messagesErrorChanged();
    void draftChanged();
    void sendingChanged();
    void sendErrorChanged();
    void passagesChanged();
    void passageCacheChanged();
    void actionErrorChanged();
    void productionsChanged();
    void productionDetailChanged();
    void missionChanged();
    void missionErrorChanged();
    void startingMissionChanged();
    void onProductionCreatedChanged();

private:
    // A change the session made to the conversation list itself: a
    // conversation merged from a chat answer, or one deleted.
    struct ConversationEdit {
        // One of the two: the other stays empty.
        std::optional<Conversation> merged {};
        QString removedID {};
        // In the order the session made them.
        quint64 number = 0;
    };
    // `edit` made to `conversations`: a merged conversation replaces its
    // listed copy in place or goes first; a deleted one leaves.
    static void replay(QList<Conversation>& conversations, const ConversationEdit& edit);

    // The session still exists and nobody called it off: an answer awaited
    // may still change it.
    static bool live(const QPointer<NotebookSession>& session);
    // What an operation holds across its awaits: the session itself when it
    // is shared (null otherwise: then only the guard tells).
    std::shared_ptr<NotebookSession> hold();
    // The owner's client, its exchanges called off by `cancellation`; none
    // once the session is called off.
    std::optional<ServiceClient> clientUnder(const ServiceCancellation& cancellation) const;
    // The client of the operations, called off with the session.
    std::optional<ServiceClient> client() const;
    // A client whose exchanges are called off when the session goes.
    std::optional<ServiceClient> backgroundClient() const;

    // Whether the value held changed.
    template <class T> bool store(T& field, T value, void (NotebookSession::*changed)());
    void setSources(QList<Source> sources);
    void setConversations(QList<Conversation> conversations);
    void setMessages(QList<Message> messages);
    void setMessagesError(std::optional<QString> error);
    // The focus is a production whose detail the session does not hold, and
    // no request for it is on its way.
    bool missesProductionDetail() const;
    void setSending(bool sending);
    void setSendError(std::optional<QString> error);
    void setPassages(QList<Passage> passages);
    void setActionError(std::optional<QString> error);
    bool setProductions(QList<Production> productions);
    bool setProductionDetail(std::optional<ProductionDetail> detail);
    // Writes the list of productions, and the detail shown, to the local
    // copy; each remembers whether the copy now holds what is held here.
    void keepProductionsCopy();
    void keepDetailCopy();
    void setMission(std::optional<MissionRun> mission, MissionSummary summary);
    void setMissionError(std::optional<QString> error);
    void setStartingMission(bool starting);

    // Loads what the focus needs; started by every change of focus, and by a
    // watcher whose source is the focus. Only the latest load's answer is
    // shown.
    QCoro::Task<void> loadFocus();
    QCoro::Task<void> listConversations(std::optional<ServiceClient> client);
    // Makes `edit` to the conversation list, and keeps it for the listings
    // still on their way.
    void editConversations(ConversationEdit edit);

    enum class Failure { shown, silent };
    // Awaits a service step: its answer, or none when it failed or the
    // session went away meanwhile. A failure `shown` sets `actionError`.
    template <class T> QCoro::Task<std::optional<T>> attempt(QCoro::Task<T> step, Failure failure);
    // Takes in the source the service answers: appended, focused, watched
    // and recorded. A refusal sets `actionError` and is recorded. True when
    // the service accepted it.
    QCoro::Task<bool> takeIn(QCoro::Task<Source> request, ZozodadiSourceKind kind);
    // Awaits a service step; a failure sets `actionError`. True when it
    // succeeded and the session still exists.
    QCoro::Task<bool> succeeds(QCoro::Task<void> step);

    // Follows `run`'s job from its last event on to its end, shown as long
    // as no later start replaced it, then ends it (endMission), unless the
    // service could not be reached: then the run shows that, and is kept
    // for resumeLostMission().
    QCoro::Task<void> followMission(
        ServiceClient client, MissionRun run, MissionSummary summary, ZozodadiFormat format);
    // What asking the service for a job came to: it could not be reached,
    // or asking failed otherwise than by an answer of the service (a refusal
    // is an answer: neither). The failure's text, for the run.
    struct JobAsked {
        bool unreachable = false;
        std::optional<QString> failure {};
    };
    static QCoro::Task<JobAsked> askJob(ServiceClient client, QString jobID);
    // The next check of the lost run, after the current pause, which then
    // doubles up to the longest.
    void checkLostMissionLater();
    // A run's events are over: shown as they ended, then the productions
    // are read again, and the outcome recorded; a run that did not fail
    // focuses the first production and calls the owner's hook.
    QCoro::Task<void> endMission(MissionRun run, MissionSummary summary, ZozodadiFormat format);
    // Shows `run` and `summary` while no later start has replaced the run.
    void showMission(const MissionRun& run, const MissionSummary& summary);

    void watch(const Source& source);
    QCoro::Task<void> follow(ServiceClient client, Source source, std::chrono::milliseconds pause);

    // Merges a chat answer. `shownLoad` is the ticket of the focus load whose
    // messages were on screen when the question left.
    void apply(const Exchange& exchange, RequestTickets::Ticket shownLoad);
    // After a failed send of `text`: reads the messages of the conversation
    // `conversationID` (none: of a conversation the service made for the
    // question, among those listed beyond the `known` ids) and shows them
    // while the screen still shows what `shownLoad` loaded. True when the
    // service holds the question (a user message with the text, its id not
    // `known`).
    QCoro::Task<bool> showKeptQuestion(ServiceClient client, std::optional<QString> conversationID, QString text,
        QSet<QString> known, RequestTickets::Ticket shownLoad);

    const QString m_notebookID;
    const LocalArchive m_archive;
    const ClientProvider m_client;
    DazizivTelemetry::Telemetry& m_telemetry;

    QList<Source> m_sources;
    QList<Conversation> m_conversations;
    NotebookFocus m_focus;
    QString m_conversationQuery;
    QList<Message> m_messages;
    std::optional<QString> m_messagesError;
    // The productions whose detail the service is being asked for, with the
    // number of requests on their way.
    QHash<QString, int> m_detailRequests;
    QString m_draft;
    bool m_sending = false;
    std::optional<QString> m_sendError;
    QList<Passage> m_passages;
    PassageCache m_passageCache;
    // The passages asked of the service and not answered yet, each finished
    // once its answer is in the cache (or failed).
    QHash<QString, QFuture<void>> m_passageRequests;
    std::optional<QString> m_actionError;
    QList<Production> m_productions;
    std::optional<ProductionDetail> m_productionDetail;
    // Whether the local copy holds the list and the detail as they are held
    // here: read from it, or written to it since their last change. The
    // service's answer at every start is most often what the copy holds,
    // and is then not written again.
    bool m_productionsKept = false;
    bool m_detailKept = false;
    std::optional<MissionRun> m_mission;
    MissionSummary m_missionSummary;
    ChangeThrottle m_missionAnnouncements { missionAnnounceInterval, [this] { Q_EMIT missionChanged(); } };
    std::optional<QString> m_missionError;
    bool m_startingMission = false;
    // The run shown, while it has lost its connection: its steps as they
    // stood (the running ones still running), and how its start was
    // recorded, to follow it again.
    struct LostMission {
        QString jobID;
        MissionSummary summary;
        ZozodadiFormat format;
    };
    std::optional<LostMission> m_lostMission;
    QTimer m_lostMissionCheck;
    std::chrono::milliseconds m_firstLostMissionCheck = firstLostMissionCheck;
    std::chrono::milliseconds m_longestLostMissionCheck = longestLostMissionCheck;
    std::chrono::milliseconds m_nextLostMissionCheck = firstLostMissionCheck;
    // The system's word that the network came back; made with the first loss.
    QMetaObject::Connection m_networkBack;
    ProductionCreatedHook m_onProductionCreated;
    // The sources whose reading job a watcher follows.
    QSet<QString> m_watchers;
    // The pause before a source is watched again, for each source whose
    // watcher ended while the list still said it was processing.
    QHash<QString, std::chrono::milliseconds> m_rewatchPauses;
    bool m_suppressLoad = false;
    // The loads of what the focus shows, and the listings of the
    // conversations: of each kind, only the latest request's answer is taken
    // in. A chat answer also tells by the loads whether the user looked
    // elsewhere while it was on its way.
    RequestTickets m_focusLoads;
    RequestTickets m_listings;
    // A listing answered after the session changed the list itself predates
    // those changes: they are made again on its answer. Kept while a listing
    // is on its way.
    QList<ConversationEdit> m_conversationEdits;
    quint64 m_conversationEditCount = 0;
    int m_listingsOnTheirWay = 0;
    bool m_calledOff = false;

    // Calls off the operations' exchanges when the session is called off or
    // goes, and the background work likewise.
    ServiceCancellation m_work;
    ServiceCancellation m_background;
};

} // namespace Zozodadi
