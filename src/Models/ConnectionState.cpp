#include "Models/ConnectionState.h"

namespace Zozodadi {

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
