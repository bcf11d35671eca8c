#include "Models/Step.h"

namespace Zozodadi {

namespace {

std::optional<Step::State> actionState(JobEventType type)
{
    switch (type) {
    case JobEventType::actionStarted:
        return Step::State::running;
    case JobEventType::actionCompleted:
        return Step::State::done;
    case JobEventType::actionReturned:
        return Step::State::returned;
    default:
        return std::nullopt;
    }
}

} // namespace

QStringView Step::action(QStringView id)
{
    for (QStringView piece : id.tokenize(u'#', Qt::SkipEmptyParts))
        return piece;
    return id;
}

QString Step::action() const
{
    return action(QStringView(id)).toString();
}

void Step::interrupt(QList<Step>& steps)
{
    for (Step& step : steps) {
        if (step.state == State::running)
            step.state = State::interrupted;
    }
}

QList<Step> Step::from(const QList<JobEvent>& events)
{
    StepFold fold;
    fold.reserve(events.size());
    for (const JobEvent& event : events)
        fold.add(event);
    return fold.steps();
}

qsizetype StepFold::append(Step step)
{
    const QStringView action = Step::action(step.id);
    ActionSteps& entry = m_actions[action.size() == step.id.size() ? step.id : action.toString()];
    entry.newest = m_steps.size();
    ++entry.count;
    m_steps.append(std::move(step));
    return entry.newest;
}

qsizetype StepFold::add(const JobEvent& event)
{
    using State = Step::State;
    if (event.type == JobEventType::started)
        return -1;
    const std::optional<State> state = actionState(event.type);
    if (!state) {
        // An end event closes nothing: it only adds its own step.
        return append({ QStringLiteral("fim-") + QString::number(event.seq), event.summary,
            event.type == JobEventType::failed ? State::failed : State::finished, event.at, std::nullopt });
    }
    // Without an action the key is unique to the event, so it never meets
    // another event's step.
    const QString key = event.action ? *event.action : QStringLiteral("acao-") + QString::number(event.seq);
    const ActionSteps found = m_actions.value(key);
    if (found.newest >= 0 && m_steps.at(found.newest).state == State::running) {
        Step& step = m_steps[found.newest];
        step.title = event.summary;
        step.state = *state;
        step.at = event.at;
        return found.newest;
    }
    const QString id = found.count == 0 ? key : key + QLatin1Char('#') + QString::number(found.count);
    return append({ id, event.summary, *state, event.at, event.decidedBy });
}

} // namespace Zozodadi
