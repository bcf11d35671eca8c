#pragma once

#include "Models/Contracts/AccountVoice.h"

#include <QList>
#include <QString>

namespace Zozodadi::AccountVoiceSearch {

// The voices shown for a search: all of them for a search of only spaces and
// tabs; else those whose name, summary and description (lower-cased,
// compared in composed form, accents kept apart) hold the trimmed,
// lower-cased search. The service's order is kept.
QList<AccountVoice> filtered(const QList<AccountVoice>& voices, const QString& query);

} // namespace Zozodadi::AccountVoiceSearch
