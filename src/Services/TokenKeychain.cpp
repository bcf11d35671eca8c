#include "Services/TokenKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <qt6keychain/keychain.h>

namespace Zozodadi {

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

// Carries the outcome of a job from the keyring's thread: made with the
// job, it moves and is deleted with it.
class Relay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void answered(Outcome outcome);
};

// Where the outcome arrives, in the thread that asked. One that is gone
// when its job ends receives nothing. A coroutine waiting on it (Arrival)
// goes on in the very call that brings the outcome: a wait relayed once more
// through the event loop would queue behind whatever the window draws
// meanwhile, and at start-up that is the whole first paint of the window.
class Answer : public QObject {
    Q_OBJECT
public:
    std::optional<Outcome> outcome;

    // The outcome is in, or the time is up.
    void settle()
    {
        if (m_settled)
            return;
        m_settled = true;
        Q_EMIT arrived();
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    struct Arrival {
        Answer& answer;
        bool await_ready() const noexcept { return answer.m_settled; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { answer.m_waiting = waiting; }
        void await_resume() const noexcept { }
    };

Q_SIGNALS:
    void arrived();

private:
    bool m_settled = false;
    std::coroutine_handle<> m_waiting;
};

// The coroutine that waits on an answer ends inside the answer's own call:
// it lets go of the answer afterwards.
struct LetGoLater {
    void operator()(Answer* answer) const { answer->deleteLater(); }
};

// Starts `job` on the keyring's thread; its outcome comes to `answer`. A job
// left behind by a caller that stopped waiting deletes itself when it ends.
void start(QKeychain::Job* job, Answer& answer)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto* relay = new Relay(job);
    // Read on the keyring's thread, before the job deletes itself there.
    QObject::connect(job, &QKeychain::Job::finished, relay,
        [relay](QKeychain::Job* finished) { Q_EMIT relay->answered(outcomeOf(finished)); });
    QObject::connect(relay, &Relay::answered, &answer, [&answer](const Outcome& outcome) {
        answer.outcome = outcome;
        answer.settle();
    });
    job->moveToThread(TokenKeychain::jobThread());
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
}

// Runs `job` and waits for it at most `timeout` on a local event loop; none
// when it did not finish in time.
std::optional<Outcome> run(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    Answer answer;
    QEventLoop loop;
    QObject::connect(&answer, &Answer::arrived, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    start(job, answer);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer.outcome;
}

// Runs `job` and waits for it at most `timeout` while the caller's event
// loop goes on; none when it did not finish in time. The wait is on an
// object of this frame, not on the job, which deletes itself once it has
// finished.
QCoro::Task<std::optional<Outcome>> runLater(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    const std::unique_ptr<Answer, LetGoLater> answer(new Answer);
    QTimer::singleShot(timeout, answer.get(), [waited = answer.get()] { waited->settle(); });
    start(job, *answer);
    co_await Answer::Arrival { *answer };
    co_return answer->outcome;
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

// What a store job's outcome says: none when the keyring did not answer in
// time, else whether the token was stored.
std::optional<bool> storedBy(const QString& token, const std::optional<Outcome>& outcome)
{
    if (!outcome)
        return std::nullopt;
    // Nothing left to remove is no failure.
    return outcome->error == QKeychain::NoError || (token.isEmpty() && outcome->error == QKeychain::EntryNotFound);
}

} // namespace

QThread* TokenKeychain::jobThread()
{
    // Never deleted: the application object's end stops it, and a thread
    // object must not be destroyed while its thread may still run.
    static QThread* const thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("keyring"));
        return made;
    }();
    if (!thread->isRunning()) {
        thread->start();
        qAddPostRoutine([] {
            thread->quit();
            thread->wait();
        });
    }
    return thread;
}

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

// The job that stores `token`: the empty text removes the item. The keyring
// replaces an item with the same attributes in one step: the old token is
// never deleted first, so a refused write keeps it.
QKeychain::Job* TokenKeychain::storing(const QString& token) const
{
    if (token.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(m_account);
        return job;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_account);
    job->setTextData(token);
    return job;
}

bool TokenKeychain::settle(quint64 attempt, const QString& token, std::optional<bool> stored)
{
    // An older store that answers after a newer one began tells nothing of
    // what the item holds once the newer one is done.
    if (attempt != m_stores)
        return stored.value_or(false);
    if (!stored) {
        // A keyring that did not answer in time may still store the token
        // later: nothing is known of the item, and the reads that follow
        // answer at once instead of waiting out the keyring each time.
        m_known.reset();
        m_unreadable = true;
        return false;
    }
    // A refusal leaves the item as it was, and what was known of it holds.
    if (*stored) {
        m_known.emplace(token.isEmpty() ? std::nullopt : std::optional(token));
        m_unreadable = false;
    }
    return *stored;
}

bool TokenKeychain::write(const QString& token)
{
    const quint64 attempt = ++m_stores;
    return settle(attempt, token, storedBy(token, run(storing(token), m_timeout)));
}

QCoro::Task<bool> TokenKeychain::save(QString token)
{
    const quint64 attempt = ++m_stores;
    const std::optional<Outcome> outcome = co_await runLater(storing(token), m_timeout);
    co_return settle(attempt, token, storedBy(token, outcome));
}

} // namespace Zozodadi

#include "TokenKeychain.moc"
