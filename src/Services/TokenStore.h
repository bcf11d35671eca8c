#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace Zozodadi {

// What a look into the token store found: the stored token, no token at
// all, or nothing known because the store could not be read (a keyring that
// is locked, missing or does not answer). Whoever would replace the token
// with what it read must tell the last two apart: writing back "no token"
// after a failed read deletes a token that is still there.
struct TokenLookup {
    enum class Outcome { found, absent, unreadable };

    Outcome outcome = Outcome::absent;
    QString token;

    static TokenLookup found(QString token) { return { Outcome::found, std::move(token) }; }
    static TokenLookup absent() { return {}; }
    static TokenLookup unreadable() { return { Outcome::unreadable, {} }; }
    bool operator==(const TokenLookup&) const = default;
};

// Where the service's bearer token is kept. Reads are synchronous, because
// the client is built anew at every service step; the first look can be
// taken without holding up the caller (load()), so that a slow store never
// stalls the window. Never throws.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    // What the store holds when it can say so without waiting, else none.
    // A store in memory always can; the keyring only once it has answered.
    virtual std::optional<TokenLookup> known() { return lookup(); }
    // The same look as lookup(), answered when the store answers, while the
    // caller's event loop goes on. Once it has answered, known() tells it.
    virtual QCoro::Task<TokenLookup> load() { co_return lookup(); }

    // The stored token, or none when there is none or it cannot be read.
    virtual std::optional<QString> read() = 0;
    // The same look, telling a missing token from a store that could not be
    // read. A store that cannot tell them apart reports what read() found.
    virtual TokenLookup lookup()
    {
        std::optional<QString> token = read();
        return token ? TokenLookup::found(std::move(*token)) : TokenLookup::absent();
    }
    // Stores `token` in place of the stored one in one step, so a failed
    // write keeps the old token. The empty text removes the item; a missing
    // item counts as removed. False when the store refused.
    virtual bool write(const QString& token) = 0;
    // The same step as write(), answered when the store answers, while the
    // caller's event loop goes on: what a window saves through. Until it
    // answers, the reads tell what the store held before. Of saves that
    // overlap, the one started last decides what the reads tell after.
    virtual QCoro::Task<bool> save(QString token) { co_return write(token); }
    // The token read is held in this process's memory only, because the
    // store could not keep it: it is gone at the next start.
    virtual bool keptForThisRunOnly() const { return false; }
};

// A token held in memory only, for the review modes and the models' tests;
// it can be told to refuse writes, and reads.
class MemoryTokenStore : public TokenStore {
public:
    explicit MemoryTokenStore(std::optional<QString> token = std::nullopt)
        : m_token(std::move(token))
    {
    }

    std::optional<QString> read() override { return m_refusesReads ? std::nullopt : m_token; }
    TokenLookup lookup() override { return m_refusesReads ? TokenLookup::unreadable() : TokenStore::lookup(); }
    bool write(const QString& token) override
    {
        if (m_refusesWrites)
            return false;
        m_token = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        return true;
    }

    void setRefusesWrites(bool refuses) { m_refusesWrites = refuses; }
    void setRefusesReads(bool refuses) { m_refusesReads = refuses; }

private:
    std::optional<QString> m_token;
    bool m_refusesWrites = false;
    bool m_refusesReads = false;
};

} // namespace Zozodadi
