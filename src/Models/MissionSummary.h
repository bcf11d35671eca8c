#pragma once

#include "Models/Step.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// A followed job's steps and the figures the mission views print about
// them. Made from the run's events each time a view draws; a run's fields are
// handed over as they stand (`MissionSummary(run.events)`).
class MissionSummary {
public:
    explicit MissionSummary(const QList<JobEvent>& events);

    const QList<Step>& steps() const { return m_steps; }
    // The newest step still running (the last in the list), if any.
    const std::optional<Step>& current() const { return m_current; }
    // Steps done, a returned step included: it was done, then sent back.
    int done() const { return m_done; }
    int returns() const { return m_returns; }
    // "3 passos · ↩ 1 volta".
    QString counts() const;

    // The one rule every mission view decides "finished" by: the last event
    // completed or failed the job, or its event stream failed (`error`). A
    // job waiting for the user has not finished, nor has a stream that just
    // ended.
    static bool finished(const QList<JobEvent>& events, const std::optional<QString>& error);

private:
    QList<Step> m_steps;
    std::optional<Step> m_current;
    int m_done = 0;
    int m_returns = 0;
};

} // namespace Zozodadi
