#pragma once

#include "Models/Contracts/Job.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One step of a job's timeline, folded from the job's events.
struct Step {
    // `interrupted` is never folded from an event: it is what a running step
    // becomes once its job's events have stopped for good without telling
    // how the action went (interrupt()).
    enum class State { running, done, returned, failed, finished, interrupted };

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
    // order the steps were made. Linear in the number of events.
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
class StepFold {
public:
    // Folds the next event; returns the position of the step it made or
    // updated, or -1 when it touched none (the job's start).
    qsizetype add(const JobEvent& event);
    const QList<Step>& steps() const { return m_steps; }
    void reserve(qsizetype events) { m_steps.reserve(events); }
    // Step::interrupt() of the steps folded so far; later events fold as if
    // it had not happened.
    void interrupt() { Step::interrupt(m_steps); }

    bool operator==(const StepFold&) const = default;

private:
    struct ActionSteps {
        qsizetype newest = -1; // position of the action's newest step
        qsizetype count = 0; // how many steps the action has
        bool operator==(const ActionSteps&) const = default;
    };
    qsizetype append(Step step);

    QList<Step> m_steps;
    // Each action's newest step and count at hand.
    QHash<QString, ActionSteps> m_actions;
};

} // namespace Zozodadi
