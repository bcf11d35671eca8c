#pragma once

#include "Services/TokenStore.h"

#include <QString>
#include <chrono>
#include <optional>

// The token as one item of the user's keyring (the Secret Service), through
// QtKeychain with its plain-text fallback off. Each call waits for the
// keyring at most `timeout`; a failed or timed-out call reads none (looks up
// as unreadable) or reports false. An item whose bytes are no UTF-8 text
// holds no token. The application is the item's only writer, so the last
// value read or written is kept and later reads are answered from memory.
class TokenKeychain : public TokenStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5000 };

    explicit TokenKeychain(QString service = QStringLiteral("studio.daziziv.zozodadi"),
        QString account = QStringLiteral("service-token"), std::chrono::milliseconds timeout = defaultTimeout);

    std::optional<QString> read() override;
    TokenLookup lookup() override;
    bool write(const QString& token) override;

private:
    QString m_service;
    QString m_account;
    std::chrono::milliseconds m_timeout;
    // Set once the keyring answered: the item's value, or none for no item.
    std::optional<std::optional<QString>> m_known;
};
