/*
 * Turns model and session changes into screen-reader announcements. A SessionFollow keeps handlers
 * attached to whichever notebook session the model has open. Each handler compares the session's
 * state with what was last heard and says only the difference: the sending flag with the newest
 * question and answer ids, the mission heard, and the source list. When the session is replaced,
 * the heard state is reset and re-seeded from the new session without saying anything. The diffing
 * rules for missions and sources live in the static missionNews and sourceNews, which read only
 * their arguments.
 */
#include "Views/Window/Announcements.h"

#include "Models/AppModel.h"
#include "Models/Audio/AudioPlayer.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Window/ListRules.h"

#include <QHash>

namespace Zozodadi {

const QString Announcements::missionGoesOn = QStringLiteral("Missão em andamento");
const QString Announcements::missionEnded = QStringLiteral("Última missão");

namespace {

// The mission's state and, after a colon, what it says of it.
QString news(const QString& state, const QString& what)
{
    // A blank description gives the state alone; "X" gives "state: X".
    return what.trimmed().isEmpty() ? state : state + QStringLiteral(": ") + what;
}

// The newest message of `role` among `messages`.
const Message* newest(const QList<Message>& messages, MessageRole role)
{
    // The list is walked from its end, so the first match is the last message of that role.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role == role)
            return &*message;
    }
    return nullptr;
}

std::optional<QString> newestID(const QList<Message>& messages, MessageRole role)
{
    const Message* found = newest(messages, role);
    return found ? std::optional(found->id) : std::nullopt;
}

} // namespace

Announcements::MissionHeard Announcements::heard(const MissionRun& run, const MissionSummary& summary)
{
    // steps records summary.made(), the count that missionNews compares against next time.
    return { .job = run.job.id, .steps = summary.made(), .finished = run.finished() };
}

std::optional<QString> Announcements::missionNews(
    const std::optional<MissionHeard>& before, const MissionRun& run, const MissionSummary& summary)
{
    // A different job id is a new run: its steps are counted from zero, and an earlier end says
    // nothing of it.
    const bool sameRun = before && before->job == run.job.id;
    const qsizetype stepsBefore = sameRun ? before->steps : 0;
    const QList<Step>& steps = summary.steps();
    if (run.finished()) {
        // A run already heard as ended is not told again.
        if (sameRun && before->finished)
            return std::nullopt;
        if (run.error)
            return news(missionEnded, *run.error);
        // The error that ended the run wins; otherwise the last step's title is used, or the state
        // alone when there is no step.
        return news(missionEnded, steps.isEmpty() ? QString() : steps.last().title);
    }
    // Example: 2 steps heard and 3 made now says the newest step's title. A newly heard run with 0
    // made says nothing.
    if (summary.made() > stepsBefore)
        return news(missionGoesOn, steps.last().title);
    return std::nullopt;
}

QStringList Announcements::sourceNews(const QList<Source>& before, const QList<Source>& now)
{
    QStringList said;
    // Made at the first failed source only: a notebook of many sources,
    // none failed, costs one pass.
    std::optional<QHash<QString, SourceStatus>> known;
    for (const Source& source : now) {
        if (source.status != SourceStatus::failed)
            continue;
        // The lookup table is built lazily, at the first failed source.
        if (!known) {
            known.emplace();
            known->reserve(before.size());
            for (const Source& earlier : before)
                known->insert(earlier.id, earlier.status);
        }
        const auto was = known->constFind(source.id);
        // A source absent before, that is first met failed, or one already failed before, is no
        // news.
        if (was == known->cend() || *was == SourceStatus::failed)
            continue;
        const QString reason = source.error.value_or(QString()).trimmed();
        // A blank title falls back to the source's origin; a blank reason drops the ". reason"
        // tail.
        const QString title = source.title.trimmed().isEmpty() ? source.origin : source.title;
        said.append(title + QStringLiteral(": ") + ListRules::statusLine(source)
            + (reason.isEmpty() ? QString() : QStringLiteral(". ") + reason));
    }
    return said;
}

Announcements::Announcements(const ViewEnvironment& environment, Announcer* announcer, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_announcer(announcer)
{
    AppModel& model = m_environment.model;
    auto* follow = new SessionFollow(model, this);
    follow->on({ &NotebookSession::sendingChanged }, [this] { followSending(); });
    follow->on({ &NotebookSession::missionChanged }, [this] { followMission(); });
    follow->on({ &NotebookSession::sourcesChanged }, [this] { followSources(); });
    // Each error handler says the current session's error text, if any; with no session there is
    // nothing to say.
    follow->on({ &NotebookSession::sendErrorChanged },
        [this] { say(m_environment.model.session() ? m_environment.model.session()->sendError() : std::nullopt); });
    follow->on({ &NotebookSession::missionErrorChanged },
        [this] { say(m_environment.model.session() ? m_environment.model.session()->missionError() : std::nullopt); });
    follow->on({ &NotebookSession::actionErrorChanged },
        [this] { say(m_environment.model.session() ? m_environment.model.session()->actionError() : std::nullopt); });
    connect(follow, &SessionFollow::replaced, this, [this] {
        // Another notebook: what was heard of the old one's chat and mission
        // says nothing of the new one's.
        m_sending = false;
        m_answerBefore.reset();
        m_questionBefore.reset();
        m_mission.reset();
        // With m_sending just reset to false, this records the before-ids only if the new session
        // is already sending, and otherwise does nothing.
        followSending();
        const std::shared_ptr<NotebookSession> session = m_environment.model.session();
        if (session && session->mission())
            m_mission = heard(*session->mission(), session->missionSummary());
        // Sources are seeded so that failures the new notebook already has are not told.
        m_sources = session ? session->sources() : QList<Source>();
    });
    connect(&model, &AppModel::actionErrorChanged, this, [this] { say(m_environment.model.actionError()); });
    connect(&model, &AppModel::fileMessageChanged, this, [this] { say(m_environment.model.fileMessage()); });
    connect(&model, &AppModel::playerChanged, this, &Announcements::followPlayer);
    followPlayer();
    const std::shared_ptr<NotebookSession> session = model.session();
    m_sources = session ? session->sources() : QList<Source>();
}

void Announcements::followPlayer()
{
    // The old player's connection is dropped before connecting the new one, so errors are never
    // said twice or from a player no longer in use.
    disconnect(m_playerError);
    if (AudioPlayer* player = m_environment.model.player()) {
        m_playerError = connect(player, &AudioPlayer::errorChanged, this, [this](const QString& error) {
            // An empty error, such as a cleared one, is not said.
            if (!error.isEmpty())
                m_announcer->announce(error);
        });
    }
}

void Announcements::followSources()
{
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    const QList<Source> now = session ? session->sources() : QList<Source>();
    for (const QString& news : sourceNews(m_sources, now))
        m_announcer->announce(news);
    m_sources = now;
}

void Announcements::say(const std::optional<QString>& text)
{
    if (text)
        m_announcer->announce(*text);
}

void Announcements::followSending()
{
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    const bool sending = session && session->sending();
    // Only transitions of the sending flag matter; repeated signals with the same value do
    // nothing.
    if (sending == m_sending)
        return;
    m_sending = sending;
    if (sending) {
        // When sending starts, the newest answer and question ids are recorded so that the end can
        // tell what is new.
        m_answerBefore = newestID(session->messages(), MessageRole::assistant);
        m_questionBefore = newestID(session->messages(), MessageRole::user);
        return;
    }
    // The question's end: the failure the service returned under the
    // question, else a new answer, is said; a failure to send is said as it
    // is set.
    if (!session || session->sendError())
        return;
    const QList<Message>& messages = session->messages();
    const Message* question = newest(messages, MessageRole::user);
    // Only a question newer than the recorded one can carry a failure line from the service.
    if (question && question->id != m_questionBefore) {
        if (const std::optional<QString> failure = ChatRules::failureLine(*question)) {
            m_announcer->announce(*failure);
            return;
        }
    }
    const std::optional<QString> answer = newestID(messages, MessageRole::assistant);
    // No answer, or the same newest answer as before, means nothing new to say.
    if (!answer || answer == m_answerBefore)
        return;
    for (const Message& message : messages) {
        if (message.id == *answer)
            m_announcer->announce(message.text.trimmed().isEmpty() ? message.error.value_or(QString()) : message.text);
    }
}

void Announcements::followMission()
{
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    if (!session || !session->mission()) {
        // Without a mission the heard state is cleared, so the next mission is counted from zero.
        m_mission.reset();
        return;
    }
    const MissionRun& run = *session->mission();
    say(missionNews(m_mission, run, session->missionSummary()));
    // The run is recorded after it is told, so the next signal compares against it.
    m_mission = heard(run, session->missionSummary());
}

} // namespace Zozodadi
