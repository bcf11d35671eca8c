#pragma once

#include "Models/Step.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// A followed job's steps and the figures the mission views print about
// them. Made from a run's events at once (`MissionSummary(run.events)`), or
// kept as the run goes by folding each new event with add(), which costs the
// same however long the run is and gives what folding all the events at once
// gives. The session keeps one for its run, and the views read that one
// rather than folding the run again.
class MissionSummary {
public:
    MissionSummary() = default;
    explicit MissionSummary(const QList<JobEvent>& events);

    // Folds the event that follows those folded so far.
    void add(const JobEvent& event);
    // The run's events stopped for good (its error was set): the running
    // steps become interrupted and none is current any more.
    void interrupt();

    // At most StepFold::keptSteps, the newest; the figures count them all.
    const QList<Step>& steps() const { return m_fold.steps(); }
    // Steps made in all, those the fold let go of included.
    qsizetype made() const { return m_fold.made(); }
    // The newest steps as at most `rows` rows (at least 2): when there are
    // more, the first row stands for all the steps before them, as the
    // fold's own first row does once it has let go of some.
    QList<Step> newestSteps(qsizetype rows) const;
    // The newest step still running (the last in the list), if any.
    std::optional<Step> current() const;
    // Steps done, a returned step included: it was done, then sent back;
    // those let go of still count.
    int done() const { return m_done; }
    int returns() const { return m_returns; }
    // The steps made, whatever their state, and the returns, digits grouped
    // as in Brazil: "1.003 passos · ↩ 1 volta".
    QString counts() const;

    // The one rule every mission view decides "finished" by: the last event
    // completed or failed the job, or its event stream failed (`error`). A
    // job waiting for the user has not finished, nor has a stream that just
    // ended.
    static bool finished(const QList<JobEvent>& events, const std::optional<QString>& error);

    bool operator==(const MissionSummary&) const = default;

private:
    void count(Step::State state);

    StepFold m_fold;
    // Positions of the running steps, in order. Steps are only ever made at
    // the end, so a new running step is appended; one that stops running
    // leaves wherever it is, mostly near the end.
    QList<qsizetype> m_running;
    int m_done = 0;
    int m_returns = 0;
};

} // namespace Zozodadi
