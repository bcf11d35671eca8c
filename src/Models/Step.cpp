#include "Models/Step.h"

#include <QHash>

namespace Zozodadi {

namespace {

struct ActionSteps {
    qsizetype newest = -1; // position of the action's newest step
    qsizetype count = 0; // how many steps the action has
};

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

QList<Step> Step::from(const QList<JobEvent>& events)
{
    QList<Step> steps;
    steps.reserve(events.size());
    // Each action's newest step and count at hand, so that every event folds
    // in constant time however long the list grows.
    QHash<QString, ActionSteps> actions;
    const auto append = [&](Step step) {
        const QStringView action = Step::action(step.id);
        ActionSteps& entry = actions[action.size() == step.id.size() ? step.id : action.toString()];
        entry.newest = steps.size();
        ++entry.count;
        steps.append(std::move(step));
    };

    for (const JobEvent& event : events) {
        if (event.type == JobEventType::started)
            continue;
        const std::optional<State> state = actionState(event.type);
        if (!state) {
            // An end event closes nothing: it only adds its own step.
            append({ QStringLiteral("fim-") + QString::number(event.seq), event.summary,
                event.type == JobEventType::failed ? State::failed : State::finished, event.at, std::nullopt });
            continue;
        }
        // Without an action the key is unique to the event, so it never meets
        // another event's step.
        const QString key = event.action ? *event.action : QStringLiteral("acao-") + QString::number(event.seq);
        const ActionSteps found = actions.value(key);
        if (found.newest >= 0 && steps.at(found.newest).state == State::running) {
            Step& step = steps[found.newest];
            step.title = event.summary;
            step.state = *state;
            step.at = event.at;
            continue;
        }
        const QString id = found.count == 0 ? key : key + QLatin1Char('#') + QString::number(found.count);
        append({ id, event.summary, *state, event.at, event.decidedBy });
    }
    return steps;
}

} // namespace Zozodadi
