#pragma once

#include "Testing/FakeService.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <functional>

namespace Zozodadi::Testing {

// A fake service on a thread of its own: it sends as fast as the connection
// takes its answers whatever the test's thread is doing, and what a test
// measures on its own thread is then the client's work alone. The service is
// made, set up, read and destroyed on its thread; the test reaches it only
// through on(), and a signal of the service reaches the test through a
// connection made there (its receiver then runs on the service's thread).
class FakeServiceThread {
public:
    FakeServiceThread();
    ~FakeServiceThread();
    FakeServiceThread(const FakeServiceThread&) = delete;
    FakeServiceThread& operator=(const FakeServiceThread&) = delete;

    // Runs `work` with the service on the service's thread and returns once
    // it is done.
    void on(const std::function<void(FakeService&)>& work);

    // As FakeService::url(), read once the service listens.
    QUrl url(const QString& path = {}) const;

private:
    QThread m_thread;
    // Lives on the service's thread: what on() runs is queued to it.
    QObject m_anchor;
    FakeService* m_service = nullptr;
    QUrl m_base;
};

}  // namespace Zozodadi::Testing
