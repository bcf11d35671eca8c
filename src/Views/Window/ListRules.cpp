/*
 * Builds the strings the main window's lists show, and the test for a typed link. Each function
 * reads only its argument. productionDetail builds on productionLabel, and isValidLink builds on
 * trimmedLink.
 */
#include "Views/Window/ListRules.h"

#include "Desktop/Formats.h"
#include "Models/Contracts/MissionCreate.h"
#include "Text/Blanks.h"
#include "Text/Clock.h"

#include <QLocale>

namespace Zozodadi {

QString productionLabel(const Production& production)
{
    if (production.format == QLatin1String("podcast")) {
        // The variant is looked up by its wire name; an unknown name gives no value, and so the
        // generic "Podcast".
        const std::optional<PodcastVariant> variant = ContractCoding::fromWireName<PodcastVariant>(production.variant);
        return variant ? label(*variant) : QStringLiteral("Podcast");
    }
    const std::optional<FormatKind> format = FormatKind::fromProduction(production.format);
    return format ? format->label() : production.format;
}

namespace ListRules {

QString productionDetail(const Production& production)
{
    return productionLabel(production) + QStringLiteral(" · ") + Clock::format(production.duration);
}

QString statusLine(const Source& source)
{
    switch (source.status) {
    case SourceStatus::processing:
        return QStringLiteral("lendo…");
    case SourceStatus::ready:
        return QString::number(source.passageCount) + QStringLiteral(" trechos");
    case SourceStatus::failed:
        // A failed read leaves the switch and so reaches the failure text below, as does any
        // status the three cases do not name.
        break;
    }
    return QStringLiteral("não foi possível ler");
}

QString spokenPosition(qsizetype index, qsizetype count)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // The index is zero-based, so the first row reads "1 de …"; both numbers go through QLocale's
    // 64-bit overload.
    return QStringLiteral("%1 de %2").arg(brazil.toString(qint64(index) + 1), brazil.toString(qint64(count)));
}

QString trimmedLink(const QString& link)
{
    return Blanks::trimmed(link);
}

bool isValidLink(const QString& link)
{
    const QString trimmed = trimmedLink(link);
    return trimmed.startsWith(QLatin1String("http://"), Qt::CaseSensitive)
        || trimmed.startsWith(QLatin1String("https://"), Qt::CaseSensitive);
}

} // namespace ListRules

} // namespace Zozodadi
