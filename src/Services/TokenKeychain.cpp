#include "Services/TokenKeychain.h"

#include <QCoroSignal>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

struct Outcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

Outcome outcomeOf(QKeychain::Job* finished)
{
    Outcome result { finished->error(), {} };
    if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
        result.data = reading->binaryData();
    return result;
}

// Runs `job` and waits for it at most `timeout` on a local event loop; none
// when it did not finish in time. A job left behind deletes itself when it
// ends, and finds nobody listening.
std::optional<Outcome> run(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    std::optional<Outcome> outcome;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
        outcome = outcomeOf(finished);
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

// Runs `job` and waits for it at most `timeout` while the caller's event
// loop goes on; none when it did not finish in time.
QCoro::Task<std::optional<Outcome>> runLater(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Kept apart from the frame: a job that ends after the time limit
    // writes where nobody reads any more.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    QObject::connect(
        job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* finished) { *outcome = outcomeOf(finished); });
    auto waiting = qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    if (!*outcome)
        co_await std::move(waiting);
    co_return *outcome;
}

// What a read job's outcome says of the item.
TokenLookup lookupOf(const std::optional<Outcome>& outcome)
{
    if (!outcome)
        return TokenLookup::unreadable();
    if (outcome->error == QKeychain::EntryNotFound)
        return TokenLookup::absent();
    if (outcome->error != QKeychain::NoError)
        return TokenLookup::unreadable();
    // Bytes that are not UTF-8 are no token.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = decoder.decode(outcome->data);
    return decoder.hasError() ? TokenLookup::absent() : TokenLookup::found(token);
}

} // namespace

TokenKeychain::TokenKeychain(QString service, QString account, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_timeout(timeout)
{
}

std::optional<QString> TokenKeychain::read()
{
    const TokenLookup found = lookup();
    return found.outcome == TokenLookup::Outcome::found ? std::optional(found.token) : std::nullopt;
}

std::optional<TokenLookup> TokenKeychain::known()
{
    if (m_known)
        return *m_known ? TokenLookup::found(**m_known) : TokenLookup::absent();
    if (m_unreadable)
        return TokenLookup::unreadable();
    return std::nullopt;
}

TokenLookup TokenKeychain::lookup()
{
    if (const std::optional<TokenLookup> answered = known())
        return *answered;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    const TokenLookup found = lookupOf(run(job, m_timeout));
    remember(found);
    return found;
}

QCoro::Task<TokenLookup> TokenKeychain::load()
{
    m_known.reset();
    m_unreadable = false;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    const std::optional<Outcome> outcome = co_await runLater(job, m_timeout);
    const TokenLookup found = lookupOf(outcome);
    remember(found);
    m_unreadable = found.outcome == TokenLookup::Outcome::unreadable;
    co_return found;
}

void TokenKeychain::remember(const TokenLookup& found)
{
    if (found.outcome != TokenLookup::Outcome::unreadable)
        m_known.emplace(found.outcome == TokenLookup::Outcome::found ? std::optional(found.token) : std::nullopt);
}

bool TokenKeychain::write(const QString& token)
{
    // Whatever happens, what the keyring holds is known only from its answer.
    m_known.reset();
    m_unreadable = false;
    if (token.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(m_account);
        const std::optional<Outcome> outcome = run(job, m_timeout);
        const bool removed
            = outcome && (outcome->error == QKeychain::NoError || outcome->error == QKeychain::EntryNotFound);
        if (removed)
            m_known.emplace(std::nullopt);
        return removed;
    }
    // The keyring replaces an item with the same attributes in one step: the
    // old token is never deleted first, so a refused write keeps it.
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_account);
    job->setTextData(token);
    const std::optional<Outcome> outcome = run(job, m_timeout);
    const bool written = outcome && outcome->error == QKeychain::NoError;
    if (written)
        m_known.emplace(token);
    return written;
}
