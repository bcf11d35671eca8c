#pragma once

#include <QObject>
#include <memory>

class QNetworkReply;

namespace Zozodadi {

// A way to call off service requests that nobody waits for any more: a long
// upload, a question still being answered, the requests made with an old
// token after the account changed.
//
// The owner (a model) keeps a ServiceCancellation and asks its client for a
// copy that works under it:
//
//     m_requests = std::make_unique<ServiceCancellation>();   // replaces, and so cancels, the last one
//     const ServiceClient client = m_client.cancellable(*m_requests);
//     try {
//         const Exchange answer = co_await client.sendMessage(id, text);
//         ...
//     } catch (const ServiceError& error) {
//         if (error.isCancellation())
//             co_return;                       // nobody asked for this any more
//         ...
//     }
//
// cancel(), or the destruction of the ServiceCancellation, aborts every
// exchange still running under it (uploads, downloads and event streams
// included; a download leaves its destination as it was). An awaiting
// operation then ends with ServiceError::cancelled(), resumed from the event
// loop, never from inside cancel() itself, so an owner may cancel in its
// destructor. An operation started under a cancellation that has already been
// cancelled fails the same way at once, without sending anything; an event
// stream ends as if cancel() had been called on it. Clients made without a
// cancellation work as before and cannot be called off.
//
// Main thread only, like the replies it aborts.
class ServiceCancellation {
public:
    // What a client carries: shared with the exchanges it starts, so that it
    // outlives the owner while they finish.
    class Token;

    ServiceCancellation();
    ~ServiceCancellation();
    ServiceCancellation(const ServiceCancellation&) = delete;
    ServiceCancellation& operator=(const ServiceCancellation&) = delete;

    void cancel();
    bool isCancelled() const;

    const std::shared_ptr<Token>& token() const { return m_token; }

    // A token cancelled as soon as `first` or `second` is (already cancelled
    // when one of them is): what runs under it ends with either.
    static std::shared_ptr<Token> either(const std::shared_ptr<Token>& first, const std::shared_ptr<Token>& second);

private:
    std::shared_ptr<Token> m_token;
};

class ServiceCancellation::Token : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    // Aborts `reply` (from the event loop) when the cancellation comes, or
    // at once (likewise) when it has come already.
    void watch(QNetworkReply* reply);

Q_SIGNALS:
    void cancelled();

private:
    friend class ServiceCancellation;
    bool m_cancelled = false;
};

} // namespace Zozodadi
