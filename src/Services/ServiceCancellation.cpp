#include "Services/ServiceCancellation.h"

#include <QNetworkReply>

ServiceCancellation::ServiceCancellation()
    : m_token(std::make_shared<Token>())
{
}

ServiceCancellation::~ServiceCancellation()
{
    cancel();
}

void ServiceCancellation::cancel()
{
    if (m_token->m_cancelled)
        return;
    m_token->m_cancelled = true;
    Q_EMIT m_token->cancelled();
}

bool ServiceCancellation::isCancelled() const
{
    return m_token->isCancelled();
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
