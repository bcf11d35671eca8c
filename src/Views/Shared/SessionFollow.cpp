/*
 * on records a reaction and links it to the current session; follow drops every link and relinks
 * all recorded reactions whenever the model's session changes.
 */
#include "Views/Shared/SessionFollow.h"

#include "Models/AppModel.h"
#include "Models/NotebookSession.h"

namespace Zozodadi {

SessionFollow::SessionFollow(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_links(new QObject(this))
{
    connect(&m_model, &AppModel::sessionChanged, this, &SessionFollow::follow);
}

void SessionFollow::on(const QList<Change>& changes, std::function<void()> react)
{
    link(changes, react);
    m_reactions.append({ changes, std::move(react) });
}

void SessionFollow::follow()
{
    // Each connection's context is m_links, so deleting it drops every connection to the old
    // session at once.
    delete m_links;
    m_links = new QObject(this);
    for (const auto& [changes, react] : std::as_const(m_reactions))
        link(changes, react);
    Q_EMIT replaced();
}

void SessionFollow::link(const QList<Change>& changes, const std::function<void()>& react)
{
    // With no session nothing is linked; the reactions wait for the next sessionChanged.
    if (const std::shared_ptr<NotebookSession>& session = m_model.session()) {
        for (const Change changed : changes)
            connect(session.get(), changed, m_links, react);
    }
}

} // namespace Zozodadi
