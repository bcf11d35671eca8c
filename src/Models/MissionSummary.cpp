#include "Models/MissionSummary.h"

#include <QLocale>
#include <algorithm>

namespace Zozodadi {

MissionSummary::MissionSummary(const QList<JobEvent>& events)
{
    m_fold.reserve(events.size());
    for (const JobEvent& event : events)
        add(event);
}

void MissionSummary::count(Step::State state)
{
    switch (state) {
    case Step::State::returned:
        ++m_returns;
        ++m_done;
        break;
    case Step::State::done:
        ++m_done;
        break;
    case Step::State::running:
    case Step::State::failed:
    case Step::State::finished:
    case Step::State::interrupted:
    case Step::State::omitted:
        break;
    }
}

void MissionSummary::interrupt()
{
    m_fold.interrupt();
    m_running.clear();
}

void MissionSummary::add(const JobEvent& event)
{
    const qsizetype made = m_fold.made();
    const qsizetype omitted = m_fold.omitted();
    const qsizetype position = m_fold.add(event);
    if (position < 0)
        return;
    const Step::State state = m_fold.steps().at(position).state;
    if (m_fold.omitted() != omitted) {
        // The fold let go of old steps, and the others moved: the running
        // ones are found again (once in droppedAtOnce steps).
        m_running.clear();
        const QList<Step>& steps = m_fold.steps();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps.at(i).state == Step::State::running)
                m_running.append(i);
        }
    } else if (m_fold.made() == made) {
        // An update: the fold only ever updates a running step, which was
        // counted as nothing and stops running unless it still runs.
        if (state == Step::State::running)
            return;
        if (const auto was = std::find(m_running.crbegin(), m_running.crend(), position); was != m_running.crend())
            m_running.erase(std::prev(was.base()));
    } else if (state == Step::State::running) {
        m_running.append(position);
    }
    count(state);
}

QList<Step> MissionSummary::newestSteps(qsizetype rows) const
{
    const QList<Step>& steps = m_fold.steps();
    rows = std::max<qsizetype>(rows, 2);
    if (steps.size() <= rows)
        return steps;
    const qsizetype first = steps.size() - (rows - 1);
    QList<Step> shown;
    shown.reserve(rows);
    shown.append(StepFold::omittedRow(made() - (rows - 1), steps.at(first - 1).at));
    shown.append(steps.mid(first));
    return shown;
}

std::optional<Step> MissionSummary::current() const
{
    if (m_running.isEmpty())
        return std::nullopt;
    return m_fold.steps().at(m_running.constLast());
}

QString MissionSummary::counts() const
{
    // The steps done (a returned one too), grouped as the row that stands
    // for the steps let go of groups its figure.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString line = m_done == 1 ? QStringLiteral("1 passo") : brazil.toString(m_done) + QStringLiteral(" passos");
    if (m_returns == 1)
        line += QStringLiteral(" · ↩ 1 volta");
    else if (m_returns > 1)
        line += QStringLiteral(" · ↩ ") + brazil.toString(m_returns) + QStringLiteral(" voltas");
    return line;
}

bool MissionSummary::finished(const QList<JobEvent>& events, const std::optional<QString>& error)
{
    return error.has_value() || (!events.isEmpty() && isTerminal(events.constLast().type));
}

} // namespace Zozodadi
