#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/NotebookSession.h"
#include "Models/NotebookSessionSteps.h"
#include "Models/ZozodadiEvent.h"
#include "Services/JobEventStream.h"
#include "Support/SafeFileName.h"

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
    setProductions(std::move(*productions));
    try {
        m_archive.saveProductions(m_productions, m_notebookID);
    } catch (...) {
    }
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
    const auto publish = [&] {
        if (!m_mission || m_mission->job == run.job)
            setMission(run, summary);
    };
    setMission(run, summary);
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
    // Nothing more will be heard of the job: no step is under way any more.
    if (run.error)
        summary.interrupt();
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
