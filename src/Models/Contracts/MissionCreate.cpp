/*
 * Maps each PodcastVariant to its display label, its inclusive voice-count range and one role name
 * per voice position. An enum value outside the four listed falls through to an empty result.
 */
#include "Models/Contracts/MissionCreate.h"

#include <algorithm>

namespace Zozodadi {

QString label(PodcastVariant variant)
{
    switch (variant) {
    case PodcastVariant::conversa:
        return QStringLiteral("Conversa");
    case PodcastVariant::entrevista:
        return QStringLiteral("Entrevista");
    case PodcastVariant::debate:
        return QStringLiteral("Debate");
    case PodcastVariant::mesaRedonda:
        return QStringLiteral("Mesa redonda");
    }
    return {};
}

VoiceRange voiceRange(PodcastVariant variant)
{
    switch (variant) {
    case PodcastVariant::conversa:
    case PodcastVariant::entrevista:
        return { 2, 2 };
    case PodcastVariant::debate:
        return { 2, 4 };
    case PodcastVariant::mesaRedonda:
        return { 3, 4 };
    }
    // The empty range {0, 0} contains only 0 voices.
    return {};
}

QStringList roleLabels(PodcastVariant variant, qint64 voices)
{
    switch (variant) {
    case PodcastVariant::conversa:
        return { QStringLiteral("anfitrião"), QStringLiteral("coapresentador") };
    case PodcastVariant::entrevista:
        return { QStringLiteral("entrevistador"), QStringLiteral("entrevistado") };
    case PodcastVariant::debate: {
        const QStringList theses = { QStringLiteral("tese A"), QStringLiteral("tese B"), QStringLiteral("tese C") };
        // A two-voice debate gets "tese A" and "tese B" with no moderator.
        if (voices == 2)
            return theses.first(2);
        // Fewer than one voice is never asked for; it gets the moderator alone.
        return QStringList { QStringLiteral("moderador") } + theses.first(std::clamp<qint64>(voices - 1, 0, 3));
    }
    case PodcastVariant::mesaRedonda: {
        // The moderator comes first and each further voice is a "debatedor"; four voices give the
        // moderator and three of them, one voice or fewer the moderator alone.
        QStringList labels { QStringLiteral("moderador") };
        for (qint64 i = 1; i < voices; ++i)
            labels.append(QStringLiteral("debatedor"));
        return labels;
    }
    }
    return {};
}

} // namespace Zozodadi
