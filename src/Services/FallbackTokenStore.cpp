#include "Services/FallbackTokenStore.h"

namespace Zozodadi {

FallbackTokenStore::FallbackTokenStore(std::shared_ptr<TokenStore> keyring)
    : m_keyring(std::move(keyring))
{
}

std::optional<TokenLookup> FallbackTokenStore::known()
{
    return m_held ? TokenLookup::found(*m_held) : m_keyring->known();
}

QCoro::Task<TokenLookup> FallbackTokenStore::load()
{
    if (m_held)
        co_return TokenLookup::found(*m_held);
    // Held here: the keyring must last as long as its answer is awaited.
    const std::shared_ptr<TokenStore> keyring = m_keyring;
    co_return co_await keyring->load();
}

std::optional<QString> FallbackTokenStore::read()
{
    return m_held ? m_held : m_keyring->read();
}

TokenLookup FallbackTokenStore::lookup()
{
    return m_held ? TokenLookup::found(*m_held) : m_keyring->lookup();
}

bool FallbackTokenStore::write(const QString& token)
{
    const quint64 attempt = ++m_saves;
    return settle(attempt, token, m_keyring->write(token));
}

QCoro::Task<bool> FallbackTokenStore::save(QString token)
{
    const quint64 attempt = ++m_saves;
    const std::shared_ptr<TokenStore> keyring = m_keyring;
    const bool stored = co_await keyring->save(token);
    co_return settle(attempt, token, stored);
}

bool FallbackTokenStore::settle(quint64 attempt, const QString& token, bool stored)
{
    // A newer save decides what is held.
    if (attempt != m_saves)
        return stored || !token.isEmpty();
    if (stored || token.isEmpty()) {
        m_held.reset();
        // A removal the keyring refused fails only while the keyring is
        // known to hold a code still; one it cannot even be asked about
        // holds nothing this run could read.
        return stored || m_keyring->known().value_or(TokenLookup::unreadable()).outcome != TokenLookup::Outcome::found;
    }
    m_held = token;
    return true;
}

} // namespace Zozodadi
