#pragma once

#include "Models/Contracts/Notebook.h"

#include <QString>
#include <optional>

namespace Zozodadi {

// The state of the connection to the service: not configured (no client can
// be built; the first state), with why when that is not for the user to
// change, checking, connected with the service's self-description, or failed
// with the text shown to the user. Two states are equal when they are the
// same case with equal payloads.
class ConnectionState {
public:
    enum class Kind { notConfigured, checking, connected, failed };

    // Not configured.
    ConnectionState() = default;

    // Not configured; `why` says what keeps any check from being made.
    static ConnectionState notConfigured(std::optional<QString> why = std::nullopt);
    static ConnectionState checking() { return ConnectionState(Kind::checking); }
    static ConnectionState connected(ServiceInfo info);
    static ConnectionState failed(QString message);

    Kind kind() const { return m_kind; }
    bool isConnected() const { return m_kind == Kind::connected; }
    // The service's self-description while connected, else none.
    const std::optional<ServiceInfo>& info() const { return m_info; }
    // The text of a failed state, or why no check is made where it was
    // given, else none.
    const std::optional<QString>& message() const { return m_message; }

    bool operator==(const ConnectionState&) const = default;

private:
    explicit ConnectionState(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind = Kind::notConfigured;
    std::optional<ServiceInfo> m_info;
    std::optional<QString> m_message;
};

} // namespace Zozodadi
