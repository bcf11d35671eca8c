#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace Zozodadi::Testing {

struct TaskTimeout : std::runtime_error {
    TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace Detail {

template<typename T>
struct TaskState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

}  // namespace Detail

// Runs a task to completion on a local event loop and returns its value or
// rethrows its exception, so a failing coroutine fails the test instead of
// hanging it. Throws TaskTimeout when the task is still running after
// `timeoutMs`.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto state = std::make_shared<Detail::TaskState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto driver = Detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->done)
        throw TaskTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

}  // namespace Zozodadi::Testing
