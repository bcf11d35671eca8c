#pragma once

#include "Models/Contracts/Job.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

namespace Zozodadi {

// One step of a job's timeline, folded from the job's events.
struct Step {
    // `interrupted` is never folded from an event: it is what a running step
    // becomes once its job's events have stopped for good without telling
    // how the action went (interrupt()). Nor is `omitted`: the state of the
    // one row that stands for the steps a long job's fold let go of
    // (StepFold::keptSteps).
    enum class State { running, done, returned, failed, finished, interrupted, omitted };

    // Fixed when the step is made: the action's name for its first step, the
    // name and "#n" for the later ones, "fim-<seq>" for an end step. Ids can
    // repeat (an action named with "#" never meets its earlier steps), so a
    // list keys its rows by position, never by id alone.
    QString id {};
    // From the event that made or last updated the step.
    QString title {};
    State state = State::running;
    QDateTime at {};
    // From the event that made the step; an update never changes it.
    std::optional<QString> decidedBy {};

    // The steps of `events`, taken in the order given (never sorted), in the
    // order the steps were made, as StepFold keeps them. Linear in the
    // number of events.
    static QList<Step> from(const QList<JobEvent>& events);
    // Every running step of `steps` made interrupted: the job's events
    // stopped for good (its stream failed, or ended before the job's final
    // event), so none of them is under way as far as anyone can tell.
    static void interrupt(QList<Step>& steps);

    // The action the step belongs to: the first non-empty piece of the id
    // split at "#", or the whole id when there is none.
    QString action() const;
    static QStringView action(QStringView id);

    bool operator==(const Step&) const = default;
};

// Folds a job's events into its steps one event at a time, by the rules of
// Step::from, so that a job followed live costs the same for each new event
// however long it has run.
//
// A job names its steps itself, so a service can make as many as it sends
// events; every view of the job would hold and lay them all out. The fold
// holds at most keptSteps: once it does, a new step first lets go of the
// droppedAtOnce oldest steps that no longer run (and only when too few of
// them are left, of the oldest running ones as well), and one row at the
// top, in the state `omitted`, says how many went. The job's newest running
// step and its newest steps, its end among them, always stay. An action
// whose steps have all gone counts its steps afresh: its next step's id is
// its name again.
class StepFold {
public:
    // Far above the steps of a real mission (a long one makes a couple of
    // thousand), the omitted row included.
    static constexpr qsizetype keptSteps = 10000;
    // Let go of together, so that a job past keptSteps costs each new step
    // a few moves of a step rather than all of them.
    static constexpr qsizetype droppedAtOnce = keptSteps / 10;

    // Folds the next event; returns the position of the step it made or
    // updated, or -1 when it touched none (the job's start).
    qsizetype add(const JobEvent& event);
    const QList<Step>& steps() const { return m_steps; }
    // The steps made in all, those let go of included (their row not).
    qsizetype made() const { return m_made; }
    // The steps let go of.
    qsizetype omitted() const { return m_omitted; }
    void reserve(qsizetype events) { m_steps.reserve(std::min(events, keptSteps)); }
    // Step::interrupt() of the steps folded so far; later events fold as if
    // it had not happened.
    void interrupt() { Step::interrupt(m_steps); }

    // The row that stands for `count` steps let go of, the newest of them
    // made or last updated at `at`: "1.000 passos anteriores omitidos".
    static Step omittedRow(qsizetype count, const QDateTime& at);

    bool operator==(const StepFold&) const = default;

private:
    struct ActionSteps {
        qsizetype newest = -1; // position of the action's newest step
        qsizetype count = 0; // how many steps the action has
        bool operator==(const ActionSteps&) const = default;
    };
    qsizetype append(Step step);
    // Lets go of droppedAtOnce steps when the fold holds keptSteps; says
    // whether it did.
    bool makeRoom();

    QList<Step> m_steps;
    // Each action's newest step and count at hand; an action whose steps
    // have all been let go of has none.
    QHash<QString, ActionSteps> m_actions;
    qsizetype m_made = 0;
    qsizetype m_omitted = 0;
};

} // namespace Zozodadi
