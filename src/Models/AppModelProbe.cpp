#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/OperationSteps.h"
#include "Services/JobEventStream.h"

#include <QPointer>
#include <QUuid>

namespace Zozodadi {

using namespace OperationSteps;

// ---- service test ---------------------------------------------------------------

void AppModel::stopProbe()
{
    // Replacing the cancellation calls off the earlier run's requests and
    // event stream; the count drops whatever of it is already on its way.
    m_probeRequests = std::make_unique<ServiceCancellation>();
    ++m_probeRuns;
}

QCoro::Task<void> AppModel::runProbe()
{
    const std::optional<ServiceClient> plain = client();
    const std::optional<Notebook> notebook = selectedNotebook();
    if (!plain || !notebook)
        co_return;
    stopProbe();
    const quint64 run = m_probeRuns;
    const ServiceClient client = plain->cancellable(*m_probeRequests);
    setProbe(ProbeRun {});
    QPointer<AppModel> self(this);
    // While true, `probe` holds this call's run.
    const auto current = [&] { return self && run == m_probeRuns; };
    const auto update = [&](auto change) {
        ProbeRun changed = *m_probe;
        change(changed);
        setProbe(std::move(changed));
    };

    const Outcome<Job> created = co_await outcome(
        client.createJob(notebook->id, JobKind::probe, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!current())
        co_return;
    const std::optional<Job> job = created.value;
    if (!job) {
        update([&](ProbeRun& probe) { probe.error = created.error; });
        co_return;
    }
    update([&](ProbeRun& probe) { probe.job = job; });

    std::optional<QString> error;

    {
        const std::unique_ptr<JobEventStream> stream = client.events(job->id, 0);
        try {
            while (const std::optional<JobEvent> event = co_await stream->next()) {
                if (!current())
                    co_return;
                // In place, and told a bounded number of times a second: a
                // copy of the run per event, or a redraw, would make each
                // event of a long test cost more than the one before.
                m_probe->append(*event);
                m_probeAnnouncements.changed();
            }
        } catch (...) {
            error = failureText();
        }
    }
    if (!current())
        co_return;
    update([&](ProbeRun& probe) {
        if (error)
            probe.error = error;
        // A stream that stops before the job completed or failed gave no
        // verdict; left so, the test would show as running for good.
        else if (probe.isRunning())
            probe.error = probeEndedWithoutAnswer;
        // Nothing more will be heard of the job: no step is under way.
        if (probe.error)
            probe.summary.interrupt();
    });
}

} // namespace Zozodadi
