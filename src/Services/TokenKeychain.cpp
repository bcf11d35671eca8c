#include "Services/TokenKeychain.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

struct Outcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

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
        Outcome result { finished->error(), {} };
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            result.data = reading->binaryData();
        outcome = result;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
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

TokenLookup TokenKeychain::lookup()
{
    const auto known = [](const std::optional<QString>& token) {
        return token ? TokenLookup::found(*token) : TokenLookup::absent();
    };
    if (m_known)
        return known(*m_known);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    const std::optional<Outcome> outcome = run(job, m_timeout);
    if (!outcome)
        return TokenLookup::unreadable();
    if (outcome->error == QKeychain::EntryNotFound) {
        m_known.emplace(std::nullopt);
        return TokenLookup::absent();
    }
    if (outcome->error != QKeychain::NoError)
        return TokenLookup::unreadable();
    // Bytes that are not UTF-8 are no token.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = decoder.decode(outcome->data);
    m_known.emplace(decoder.hasError() ? std::nullopt : std::optional(token));
    return known(*m_known);
}

bool TokenKeychain::write(const QString& token)
{
    // Whatever happens, what the keyring holds is known only from its answer.
    m_known.reset();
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
