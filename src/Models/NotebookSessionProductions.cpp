#include "DazizivTelemetry/Telemetry.h"
#include "Desktop/SafeFileName.h"
#include "Models/FailureText.h"
#include "Models/NetworkReturns.h"
#include "Models/NotebookSession.h"
#include "Models/NotebookSessionSteps.h"
#include "Models/ZozodadiEvent.h"
#include "Services/JobEventStream.h"

#include <QFile>
#include <QPointer>

namespace Zozodadi {

using namespace OperationSteps;

// ---- productions ------------------------------------------------------------

QCoro::Task<void> NotebookSession::reloadProductions()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    std::optional<QList<Production>> productions = co_await attempt(client->productions(m_notebookID), Failure::silent);
    if (!productions)
        co_return;
    if (setProductions(std::move(*productions)) || !m_productionsKept)
        keepProductionsCopy();
}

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
    MissionSummary summary;
    setMission(run, summary);
    m_lostMission.reset();
    m_lostMissionCheck.stop();
    m_nextLostMissionCheck = m_firstLostMissionCheck;
    // Cleared only once the run is shown, so that no moment lets a second
    // start through.
    setStartingMission(false);
    m_telemetry.record(ZozodadiEvent::productionStarted, format);
    co_await followMission(*client, std::move(run), std::move(summary), format);
}

void NotebookSession::showMission(const MissionRun& run, const MissionSummary& summary)
{
    if (!m_mission || m_mission->job == run.job)
        setMission(run, summary);
}

QCoro::Task<void> NotebookSession::followMission(
    ServiceClient client, MissionRun run, MissionSummary summary, ZozodadiFormat format)
{
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    const qint64 after = run.events.isEmpty() ? 0 : run.events.constLast().seq;
    bool unreachable = false;
    {
        const std::unique_ptr<JobEventStream> stream = client.events(run.job.id, after);
        try {
            while (const std::optional<JobEvent> event = co_await stream->next()) {
                if (!live(self))
                    co_return;
                // The session's copies share the events and the steps with
                // `run` and `summary`: they let go of them for the append
                // and the fold, which then copy none of the earlier ones,
                // and take them back at once.
                const bool shown = !m_mission || m_mission->job == run.job;
                if (shown) {
                    m_mission.reset();
                    m_missionSummary = {};
                }
                run.append(*event);
                summary.add(*event);
                if (shown) {
                    m_mission = run;
                    m_missionSummary = summary;
                    m_missionAnnouncements.changed();
                }
            }
        } catch (const ServiceError& error) {
            run.error = error.description();
            if (error.kind() == ServiceError::Kind::Unreachable && !error.isCancellation())
                unreachable = true;
        } catch (...) {
            run.error = failureText();
        }
    }
    if (!live(self))
        co_return;
    if (unreachable) {
        // The feed gives up alike on a service that is gone and on one that
        // sends what cannot be read: only a service the job cannot be asked
        // of either is a lost connection.
        const JobAsked asked = co_await askJob(client, run.job.id);
        if (!live(self))
            co_return;
        if (asked.unreachable) {
            if (!m_mission || m_mission->job == run.job) {
                m_lostMission = LostMission { run.job.id, summary, format };
                checkLostMissionLater();
            }
            run.error = missionConnectionLost;
            run.connectionLost = true;
            // Not a step is known to run any more; nor is the job known to
            // have ended, and nothing is recorded of it yet.
            summary.interrupt();
            showMission(run, summary);
            co_return;
        }
        if (asked.failure)
            run.error = asked.failure;
    }
    co_await endMission(std::move(run), std::move(summary), format);
}

QCoro::Task<NotebookSession::JobAsked> NotebookSession::askJob(ServiceClient client, QString jobID)
{
    try {
        QCoro::Task<Job> asking = client.job(jobID);
        co_await std::move(asking);
    } catch (const ServiceError& error) {
        co_return JobAsked { error.kind() == ServiceError::Kind::Unreachable && !error.isCancellation() };
    } catch (...) {
        co_return JobAsked { false, failureText() };
    }
    co_return JobAsked {};
}

void NotebookSession::setLostMissionChecks(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstLostMissionCheck = first;
    m_longestLostMissionCheck = longest;
    m_nextLostMissionCheck = first;
}

std::optional<std::chrono::milliseconds> NotebookSession::lostMissionCheckPause() const
{
    if (!m_lostMissionCheck.isActive())
        return std::nullopt;
    return m_lostMissionCheck.intervalAsDuration();
}

void NotebookSession::checkLostMissionLater()
{
    m_lostMissionCheck.start(m_nextLostMissionCheck);
    m_nextLostMissionCheck = std::min(m_nextLostMissionCheck * 2, m_longestLostMissionCheck);
    if (!m_networkBack) {
        m_networkBack = NetworkReturns::watch(this, [this] {
            if (!m_lostMission)
                return;
            m_lostMissionCheck.stop();
            resumeLostMission();
        });
    }
}

QCoro::Task<void> NotebookSession::resumeLostMission()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client || !m_lostMission || !m_mission || m_mission->job.id != m_lostMission->jobID)
        co_return;
    QPointer<NotebookSession> self(this);
    // Taken at once: a second check meanwhile finds nothing to follow.
    LostMission lost = *std::exchange(m_lostMission, std::nullopt);
    m_lostMissionCheck.stop();
    MissionRun run = *m_mission;
    std::optional<QString> failure;
    bool unreachable = false;
    try {
        QCoro::Task<Job> asking = client->job(run.job.id);
        co_await std::move(asking);
    } catch (const ServiceError& error) {
        unreachable = error.kind() == ServiceError::Kind::Unreachable;
        if (unreachable && error.isCancellation())
            co_return;
        failure = error.description();
    } catch (...) {
        failure = failureText();
    }
    if (!live(self))
        co_return;
    // Another start may have replaced the run meanwhile.
    if (!m_mission || m_mission->job != run.job)
        co_return;
    if (unreachable) {
        m_lostMission = std::move(lost);
        checkLostMissionLater();
        co_return;
    }
    run.connectionLost = false;
    m_nextLostMissionCheck = m_firstLostMissionCheck;
    if (failure) {
        // The service answered, but not with the job, or asking failed:
        // nothing more will be heard of it.
        run.error = failure;
        co_await endMission(std::move(run), std::move(lost.summary), lost.format);
        co_return;
    }
    // Followed again from where it stopped: its running steps run again.
    run.error.reset();
    setMission(run, lost.summary);
    co_await followMission(*client, std::move(run), std::move(lost.summary), lost.format);
}

QCoro::Task<void> NotebookSession::endMission(MissionRun run, MissionSummary summary, ZozodadiFormat format)
{
    const auto keep = hold();
    QPointer<NotebookSession> self(this);
    // A stream that stops before the job completed or failed gave no answer:
    // the run failed, and it does not block the next production.
    if (!run.finished())
        run.error = missionEndedWithoutAnswer;
    // Nothing more will be heard of the job: no step is under way any more.
    if (run.error)
        summary.interrupt();
    showMission(run, summary);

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
    keepProductionsCopy();
    // The same safe-name rule as every path built from a service id: an id
    // that could name another file removes none.
    const QString audio = safeFilePath(m_archive.productionsDirectory(), production.id, QStringLiteral(".m4a"));
    if (!audio.isEmpty())
        QFile::remove(audio);
    if (m_focus == NotebookFocus::production(production.id))
        setFocus(NotebookFocus::newConversation());
}

} // namespace Zozodadi
