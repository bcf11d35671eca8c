#pragma once

#include "Services/TokenStore.h"

#include <QString>
#include <chrono>
#include <optional>

class QThread;

namespace QKeychain {
class Job;
}

namespace Zozodadi {

// The token as one item of the user's keyring (the Secret Service), through
// QtKeychain with its plain-text fallback off. Each call waits for the
// keyring at most `timeout`; a failed or timed-out call reads none (looks up
// as unreadable) or reports false. An item whose bytes are no UTF-8 text
// holds no token. The application is the item's only writer, so the last
// value read or written is kept and later reads are answered from memory.
//
// load() and save() ask the keyring without a local event loop: the
// caller's loop goes on (the window draws) while the keyring answers.
// write(), and read() and lookup() while nothing is known, run a loop of
// their own: they are for the programs without a window. A load that found the keyring unreadable is remembered
// too, as is a store it did not answer in time, so that the reads which
// follow answer at once instead of waiting out the keyring again each time;
// the next load, write or save asks it anew. A store the keyring refused
// leaves what was known of the item. The keychain must outlive a load or
// a save.
class TokenKeychain : public TokenStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5000 };

    explicit TokenKeychain(QString service = QStringLiteral("studio.daziziv.zozodadi"),
        QString account = QStringLiteral("service-token"), std::chrono::milliseconds timeout = defaultTimeout);

    // The thread every keyring job of the process runs on, started on first
    // use and stopped with the application object. The keyring's library
    // keeps one connection and one encrypted session for the process and
    // takes each step of a question (the connection, the session's key
    // exchange, the search, the secret) in the event loop of the thread that
    // asked: asked from the GUI thread while the window is built and first
    // painted, the answer would wait for each of those turns. QtKeychain
    // queues the jobs of the process in one queue, of the thread that
    // started the first: a job made elsewhere must be moved here to start.
    static QThread* jobThread();

    std::optional<QString> read() override;
    TokenLookup lookup() override;
    std::optional<TokenLookup> known() override;
    QCoro::Task<TokenLookup> load() override;
    bool write(const QString& token) override;

    QCoro::Task<bool> save(QString token) override;

private:
    void remember(const TokenLookup& found);
    QKeychain::Job* storing(const QString& token) const;
    // Takes in the keyring's answer to the store numbered `attempt` of
    // `token`: none when it did not answer in time, else whether it stored
    // the token. Returns whether it did.
    bool settle(quint64 attempt, const QString& token, std::optional<bool> stored);

    QString m_service;
    QString m_account;
    std::chrono::milliseconds m_timeout;
    // Set once the keyring answered: the item's value, or none for no item.
    std::optional<std::optional<QString>> m_known;
    // Set when the last load() could not read the keyring, or the last store
    // found no answer in time.
    bool m_unreadable = false;
    // Numbers the stores, so that only the last one started settles what
    // is known.
    quint64 m_stores = 0;
};

} // namespace Zozodadi
