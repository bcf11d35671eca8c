/*
 * The owner holds a shared Token. cancel() sets the token's flag once and emits cancelled(). That
 * signal reaches the replies that watch() hooked up through queued connections, and it reaches
 * every token that either() joined to this one.
 */
#include "Services/ServiceCancellation.h"

#include <QNetworkReply>

#include <utility>

namespace Zozodadi {

ServiceCancellation::ServiceCancellation()
    : m_token(std::make_shared<Token>())
{
}

ServiceCancellation::~ServiceCancellation()
{
    // Destruction cancels, so replacing an owner's ServiceCancellation calls off everything that
    // ran under the old one.
    cancel();
}

void ServiceCancellation::cancel()
{
    // A second cancel() emits nothing more.
    if (m_token->m_cancelled)
        return;
    m_token->m_cancelled = true;
    Q_EMIT m_token->cancelled();
}

bool ServiceCancellation::isCancelled() const
{
    return m_token->isCancelled();
}

std::shared_ptr<ServiceCancellation::Token> ServiceCancellation::either(const std::shared_ptr<Token>& first,
                                                                        const std::shared_ptr<Token>& second)
{
    // The joined token is the context of both connections, so they are dropped when it is
    // destroyed.
    auto both = std::make_shared<Token>();
    Token* joined = both.get();
    for (const std::shared_ptr<Token>& one : {first, second}) {
        if (one->m_cancelled)
            joined->m_cancelled = true;
        else
            QObject::connect(one.get(), &Token::cancelled, joined, [joined] {
                // std::exchange makes the joined token emit at most once, even when both of its
                // sources are cancelled.
                if (std::exchange(joined->m_cancelled, true))
                    return;
                Q_EMIT joined->cancelled();
            });
    }
    return both;
}

void ServiceCancellation::Token::watch(QNetworkReply* reply)
{
    // Queued: an abort finishes the reply at once, and the coroutine awaiting
    // it must not resume inside the owner's cancel() (or its destructor).
    if (m_cancelled)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    else
        connect(this, &Token::cancelled, reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace Zozodadi
