/*
 * Keeps the voices whose name, summary and description, joined into one text, contain the trimmed
 * query. The voice texts and the query are lower-cased and composed the same way before comparing.
 */
#include "Models/AccountVoiceSearch.h"

#include "Text/Blanks.h"

namespace Zozodadi::AccountVoiceSearch {

namespace {

QString searchForm(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

QList<AccountVoice> filtered(const QList<AccountVoice>& voices, const QString& query)
{
    const QString wanted = searchForm(Blanks::trimmed(query));
    // A query of only blanks returns the list unchanged.
    if (wanted.isEmpty())
        return voices;
    QList<AccountVoice> shown;
    for (const AccountVoice& voice : voices) {
        const QString searched = searchForm(
            voice.name + QLatin1Char(' ') + voice.summary() + QLatin1Char(' ') + voice.description.value_or(QString()));
        if (searched.contains(wanted))
            shown << voice;
    }
    return shown;
}

} // namespace Zozodadi::AccountVoiceSearch
