/*
 * Builds the states that carry a payload. Each factory sets the kind and fills only its own
 * payload, leaving the other empty, so equality compares just what that case holds.
 */
#include "Models/ConnectionState.h"

namespace Zozodadi {

ConnectionState ConnectionState::notConfigured(std::optional<QString> why)
{
    ConnectionState state;
    // A state built with no `why` keeps its message empty.
    state.m_message = std::move(why);
    return state;
}

ConnectionState ConnectionState::connected(ServiceInfo info)
{
    ConnectionState state(Kind::connected);
    state.m_info = std::move(info);
    return state;
}

ConnectionState ConnectionState::failed(QString message)
{
    ConnectionState state(Kind::failed);
    state.m_message = std::move(message);
    return state;
}

} // namespace Zozodadi
