#pragma once

#include "Models/Contracts/Production.h"
#include "Views/Chat/CitationChip.h"

#include <memory>
#include <optional>

namespace Zozodadi {

class NotebookSession;

// What the notebook pane's pages ask of the open session.

// The passages of citation chips, fetched through the session (from its
// cache when it can). The session is held only weakly: a chip that outlives
// its session asks nothing of it.
PassageLoader sessionPassages(const std::shared_ptr<NotebookSession>& session);

// The first listed production with this id; none when the list has none.
std::optional<Production> listedProduction(const NotebookSession& session, const QString& id);

} // namespace Zozodadi
