#pragma once

#include "Models/NotebookSession.h"
#include "Models/OperationSteps.h"

#include <QPointer>

// The session's way of awaiting a service step and of storing a value,
// shared by its files.
namespace Zozodadi {

template <class T> QCoro::Task<std::optional<T>> NotebookSession::attempt(QCoro::Task<T> step, Failure failure)
{
    QPointer<NotebookSession> self(this);
    OperationSteps::Outcome<T> answer = co_await OperationSteps::outcome(std::move(step));
    if (!live(self))
        co_return std::nullopt;
    if (!answer.value && failure == Failure::shown)
        setActionError(answer.error);
    co_return std::move(answer.value);
}

template <class T> bool NotebookSession::store(T& field, T value, void (NotebookSession::*changed)())
{
    if (field == value)
        return false;
    field = std::move(value);
    Q_EMIT(this->*changed)();
    return true;
}

} // namespace Zozodadi
