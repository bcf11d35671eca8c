#pragma once

#include "Models/Contracts/Contracts.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What the application model's own files share: the notebook a fresh list
// selects, and the addresses a client may be built on.
namespace Zozodadi::AppModelHelpers {

inline std::optional<QString> firstID(const QList<Notebook>& notebooks)
{
    return notebooks.isEmpty() ? std::nullopt : std::optional(notebooks.constFirst().id);
}

// Exactly these two schemes: one that only begins with "http" names another
// protocol, and the token must not travel over it.
inline bool isServiceAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace Zozodadi::AppModelHelpers
