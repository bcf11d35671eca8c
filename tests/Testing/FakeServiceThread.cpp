/*
 * Runs a FakeService on a thread of its own: on() queues work to an anchor object living there and
 * blocks until it returns, the first call creating the service, and the destructor deletes it
 * there before stopping the thread.
 */
#include "Testing/FakeServiceThread.h"

namespace Zozodadi::Testing {

FakeServiceThread::FakeServiceThread()
{
    m_thread.setObjectName(QStringLiteral("FakeService"));
    m_anchor.moveToThread(&m_thread);
    m_thread.start();
    // Empty work creates the service now, so m_base is set before url() is first read.
    on([this](FakeService&) {});
}

FakeServiceThread::~FakeServiceThread()
{
    QMetaObject::invokeMethod(
        &m_anchor, [this] { delete std::exchange(m_service, nullptr); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeServiceThread::on(const std::function<void(FakeService&)>& work)
{
    QMetaObject::invokeMethod(
        &m_anchor,
        [&] {
            if (!m_service) {
                m_service = new FakeService;
                m_base = m_service->url();
            }
            work(*m_service);
        },
        Qt::BlockingQueuedConnection);
}

QUrl FakeServiceThread::url(const QString& path) const
{
    QUrl address = m_base;
    address.setPath(path);
    return address;
}

}  // namespace Zozodadi::Testing
