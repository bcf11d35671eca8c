#pragma once

#include <QCoroTask>
#include <QList>
#include <algorithm>

// What the models' operations share when they fold a service step into
// their lists.
namespace Zozodadi::OperationSteps {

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
