#pragma once

#include <QString>
#include <optional>

// Where the service's bearer token is kept. Synchronous, because the client
// is built anew at every service step; never throws.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    // The stored token, or none when there is none or it cannot be read.
    virtual std::optional<QString> read() = 0;
    // Stores `token` in place of the stored one in one step, so a failed
    // write keeps the old token. The empty text removes the item; a missing
    // item counts as removed. False when the store refused.
    virtual bool write(const QString& token) = 0;
};

// A token held in memory only, for the review modes and the models' tests;
// it can be told to refuse writes.
class MemoryTokenStore : public TokenStore {
public:
    explicit MemoryTokenStore(std::optional<QString> token = std::nullopt)
        : m_token(std::move(token))
    {
    }

    std::optional<QString> read() override { return m_token; }
    bool write(const QString& token) override
    {
        if (m_refusesWrites)
            return false;
        m_token = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        return true;
    }

    void setRefusesWrites(bool refuses) { m_refusesWrites = refuses; }

private:
    std::optional<QString> m_token;
    bool m_refusesWrites = false;
};
