#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <utility>

namespace Zozodadi {

// Work asked for any number of times before the event loop turns, done once
// when it does: a view that hears of several changes in a row (a session's
// signals one after the other, a move and a resize) meets them all in one
// go, after the last. The work runs in `context`'s thread and is dropped with
// `context`, whose member this is.
class OncePerTurn {
public:
    OncePerTurn(QObject* context, std::function<void()> work)
        : m_context(context)
        , m_work(std::move(work))
    {
    }
    OncePerTurn(const OncePerTurn&) = delete;
    OncePerTurn& operator=(const OncePerTurn&) = delete;

    // Queues the work for the next turn, unless it is queued already.
    void request()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_queued = false;
                m_work();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::function<void()> m_work;
    bool m_queued = false;
};

} // namespace Zozodadi
