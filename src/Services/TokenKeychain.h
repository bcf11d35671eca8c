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
//
// load() asks the keyring without a local event loop: the caller's loop
// goes on (the window draws) while the keyring answers. A load that found
// the keyring unreadable is remembered too, so that the reads which follow
// answer at once instead of waiting out the keyring again each time; the
// next load() or write() asks it anew. The keychain must outlive a load.
class TokenKeychain : public TokenStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5000 };

    explicit TokenKeychain(QString service = QStringLiteral("studio.daziziv.zozodadi"),
        QString account = QStringLiteral("service-token"), std::chrono::milliseconds timeout = defaultTimeout);

    std::optional<QString> read() override;
    TokenLookup lookup() override;
    std::optional<TokenLookup> known() override;
    QCoro::Task<TokenLookup> load() override;
    bool write(const QString& token) override;

private:
    void remember(const TokenLookup& found);

    QString m_service;
    QString m_account;
    std::chrono::milliseconds m_timeout;
    // Set once the keyring answered: the item's value, or none for no item.
    std::optional<std::optional<QString>> m_known;
    // Set when the last load() could not read the keyring.
    bool m_unreadable = false;
};
