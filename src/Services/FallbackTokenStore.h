#pragma once

#include "Services/TokenStore.h"

#include <memory>

namespace Zozodadi {

// The token in the user's keyring, or, when the keyring cannot keep it (a
// desktop without a Secret Service, a keyring the user would not unlock),
// in this process's memory until it ends, so that the application can still
// connect. A code held in memory is never written anywhere else: the next
// start finds no code and asks for it again. Every save asks the keyring
// first, so a keyring that can store again takes the code back from memory.
class FallbackTokenStore : public TokenStore {
public:
    explicit FallbackTokenStore(std::shared_ptr<TokenStore> keyring);

    std::optional<TokenLookup> known() override;
    QCoro::Task<TokenLookup> load() override;
    std::optional<QString> read() override;
    TokenLookup lookup() override;
    bool write(const QString& token) override;
    QCoro::Task<bool> save(QString token) override;
    bool keptForThisRunOnly() const override { return m_held.has_value(); }

private:
    // Takes in the keyring's answer `stored` to the save numbered
    // `attempt` of `token`. Returns whether the token is now kept, in the
    // keyring or here.
    bool settle(quint64 attempt, const QString& token, bool stored);

    std::shared_ptr<TokenStore> m_keyring;
    // The code the keyring refused, kept for this run.
    std::optional<QString> m_held;
    // Numbers the saves: of saves that overlap, only the one started last
    // settles what is held.
    quint64 m_saves = 0;
};

} // namespace Zozodadi
