/*
 * Adapts an open notebook session to the chat pane's lookups: a passage loader that holds the
 * session weakly, and a search of its listed productions by id.
 */
#include "Views/Chat/SessionLookups.h"

#include "Models/NotebookSession.h"

#include <algorithm>

namespace Zozodadi {

namespace {

QCoro::Task<std::optional<PassageView>> fetch(std::weak_ptr<NotebookSession> session, QString id)
{
    // The lock happens at each fetch, so a session closed after the loader was made yields no
    // passage instead of being kept alive.
    const std::shared_ptr<NotebookSession> open = session.lock();
    if (!open)
        co_return std::nullopt;
    co_return co_await open->passage(std::move(id));
}

} // namespace

PassageLoader sessionPassages(const std::shared_ptr<NotebookSession>& session)
{
    return [weak = std::weak_ptr<NotebookSession>(session)](QString id) { return fetch(weak, std::move(id)); };
}

std::optional<Production> listedProduction(const NotebookSession& session, const QString& id)
{
    const QList<Production>& listed = session.productions();
    const auto found
        = std::find_if(listed.cbegin(), listed.cend(), [&id](const Production& production) { return production.id == id; });
    if (found == listed.cend())
        return std::nullopt;
    return *found;
}

} // namespace Zozodadi
