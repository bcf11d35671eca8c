#pragma once

#include "Models/FailureText.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

// What the models' operations share when they fold a service step into
// their lists.
namespace Zozodadi::OperationSteps {

// What a service step came to: its answer, or the text of its failure in the
// user's words.
template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
};

// Awaits `step` and keeps what it came to; nothing it throws goes further.
// Both models' operations take their answers through this, then decide
// whether the answer still counts and whether its failure is shown.
template <class T> QCoro::Task<Outcome<T>> outcome(QCoro::Task<T> step)
{
    Outcome<T> result;
    try {
        result.value = co_await std::move(step);
    } catch (...) {
        result.error = failureText();
    }
    co_return result;
}

// True once `task` is done: a step without an answer awaited where an answer
// is expected.
inline QCoro::Task<bool> done(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// `list` without the records whose id is `id`.
template <class T, class Id> QList<T> without(QList<T> list, const Id& id)
{
    list.removeIf([&](const T& item) { return item.id == id; });
    return list;
}

// `list` with every record whose id is `id` replaced by `replacement`, in
// its place.
template <class T, class Id> QList<T> replacing(QList<T> list, const Id& id, const T& replacement)
{
    std::replace_if(
        list.begin(), list.end(), [&](const T& item) { return item.id == id; }, replacement);
    return list;
}

} // namespace Zozodadi::OperationSteps
