#include "Models/MissionSummary.h"

namespace Zozodadi {

MissionSummary::MissionSummary(const QList<JobEvent>& events)
    : m_steps(Step::from(events))
{
    qsizetype current = -1;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        switch (m_steps.at(i).state) {
        case Step::State::running:
            current = i;
            break;
        case Step::State::returned:
            ++m_returns;
            ++m_done;
            break;
        case Step::State::done:
            ++m_done;
            break;
        case Step::State::failed:
        case Step::State::finished:
            break;
        }
    }
    if (current >= 0)
        m_current = m_steps.at(current);
}

QString MissionSummary::counts() const
{
    QString line = m_done == 1 ? QStringLiteral("1 passo") : QString::number(m_done) + QStringLiteral(" passos");
    if (m_returns == 1)
        line += QStringLiteral(" · ↩ 1 volta");
    else if (m_returns > 1)
        line += QStringLiteral(" · ↩ ") + QString::number(m_returns) + QStringLiteral(" voltas");
    return line;
}

bool MissionSummary::finished(const QList<JobEvent>& events, const std::optional<QString>& error)
{
    return error.has_value() || (!events.isEmpty() && isTerminal(events.constLast().type));
}

} // namespace Zozodadi
