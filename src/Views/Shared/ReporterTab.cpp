/*
 * Maps each tab to the text on its key and back. fromRawValue searches all through rawValue, so
 * the two directions always agree.
 */
#include "Views/Shared/ReporterTab.h"

namespace Zozodadi::ReporterTabs {

QString rawValue(ReporterTab tab)
{
    switch (tab) {
    case ReporterTab::sources:
        return QStringLiteral("FONTES");
    case ReporterTab::script:
        return QStringLiteral("ROTEIRO");
    case ReporterTab::productions:
        return QStringLiteral("PRODUÇÕES");
    }
    // Reached only for a value outside the enum; the empty text matches no key.
    return {};
}

std::optional<ReporterTab> fromRawValue(const QString& text)
{
    for (ReporterTab tab : all) {
        if (rawValue(tab) == text)
            return tab;
    }
    return std::nullopt;
}

} // namespace Zozodadi::ReporterTabs
