#pragma once

#include <QList>
#include <optional>

namespace Zozodadi {

// The element at `index` when the index lies within the list (from 0 up to,
// not including, its size); none otherwise. Never fails.
template <class T> std::optional<T> element(const QList<T>& list, qsizetype index)
{
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

} // namespace Zozodadi
