#include "Models/Step.h"

#include <QLocale>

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

Step StepFold::omittedRow(qsizetype count, const QDateTime& at)
{
    // Never fewer than two: a row that stood for one step would take its place.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return { QStringLiteral("omitidos"), brazil.toString(qint64(count)) + QStringLiteral(" passos anteriores omitidos"),
        Step::State::omitted, at, std::nullopt };
}

qsizetype StepFold::append(Step step)
{
    const QStringView action = Step::action(step.id);
    ActionSteps& entry = m_actions[action.size() == step.id.size() ? step.id : action.toString()];
    entry.newest = m_steps.size();
    ++entry.count;
    ++m_made;
    m_steps.append(std::move(step));
    return entry.newest;
}

bool StepFold::makeRoom()
{
    using State = Step::State;
    if (m_steps.size() < keptSteps)
        return false;
    const qsizetype first = m_omitted > 0 ? 1 : 0;
    qsizetype stopped = 0;
    for (qsizetype i = first; i < m_steps.size(); ++i) {
        if (m_steps.at(i).state != State::running)
            ++stopped;
    }
    // An action has at most one running step, its newest: the steps of an
    // action go oldest first, so an action keeps its newest step while any
    // of its steps stays.
    const qsizetype stoppedToGo = std::min(stopped, droppedAtOnce);
    const qsizetype runningToGo = droppedAtOnce - stoppedToGo;
    qsizetype stoppedGone = 0, runningGone = 0;
    // Old position to new; -1 for a step let go of.
    QList<qsizetype> moved(m_steps.size(), -1);
    QList<Step> kept;
    kept.reserve(keptSteps);
    // The omitted row, filled in below.
    kept.append(Step {});
    QDateTime newestGone;
    for (qsizetype i = first; i < m_steps.size(); ++i) {
        Step& step = m_steps[i];
        const bool running = step.state == State::running;
        const bool goes = running ? runningGone < runningToGo : stoppedGone < stoppedToGo;
        if (goes) {
            ++(running ? runningGone : stoppedGone);
            newestGone = step.at;
            continue;
        }
        moved[i] = kept.size();
        kept.append(std::move(step));
    }
    m_omitted += droppedAtOnce;
    kept.first() = omittedRow(m_omitted, newestGone);
    m_steps = std::move(kept);
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        const qsizetype now = moved.at(it->newest);
        if (now < 0) {
            it = m_actions.erase(it);
        } else {
            it->newest = now;
            ++it;
        }
    }
    return true;
}

qsizetype StepFold::add(const JobEvent& event)
{
    using State = Step::State;
    if (event.type == JobEventType::started)
        return -1;
    const std::optional<State> state = actionState(event.type);
    if (!state) {
        // An end event closes nothing: it only adds its own step.
        makeRoom();
        return append({ QStringLiteral("fim-") + QString::number(event.seq), event.summary,
            event.type == JobEventType::failed ? State::failed : State::finished, event.at, std::nullopt });
    }
    // Without an action the key is unique to the event, so it never meets
    // another event's step.
    const QString key = event.action ? *event.action : QStringLiteral("acao-") + QString::number(event.seq);
    ActionSteps found = m_actions.value(key);
    if (found.newest >= 0 && m_steps.at(found.newest).state == State::running) {
        Step& step = m_steps[found.newest];
        step.title = event.summary;
        step.state = *state;
        step.at = event.at;
        return found.newest;
    }
    // Letting go may have moved the action's steps, or taken them all.
    if (makeRoom())
        found = m_actions.value(key);
    const QString id = found.count == 0 ? key : key + QLatin1Char('#') + QString::number(found.count);
    return append({ id, event.summary, *state, event.at, event.decidedBy });
}

} // namespace Zozodadi
