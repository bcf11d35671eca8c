#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

// The ways a podcast is staged. Wire strings: "conversa", "entrevista",
// "debate", "mesa_redonda"; the wire string is also a variant's id.
enum class PodcastVariant { conversa, entrevista, debate, mesaRedonda };
BOOST_DESCRIBE_ENUM(PodcastVariant, conversa, entrevista, debate, mesaRedonda)

// An inclusive range of voice counts.
struct VoiceRange {
    qint64 lower = 0;
    qint64 upper = 0;

    constexpr bool contains(qint64 voices) const { return voices >= lower && voices <= upper; }
    bool operator==(const VoiceRange&) const = default;
};

// The name shown to the user; it never travels on the wire.
QString label(PodcastVariant variant);
VoiceRange voiceRange(PodcastVariant variant);
// One role name per voice position. The count is not always `voices`: two for
// a conversation or an interview, at most four for a debate (a two-voice
// debate has no moderator), at least one for a round table.
QStringList roleLabels(PodcastVariant variant, qint64 voices);

// Body that starts a production. The default `format` serves construction
// only: on the wire every key but "slide_count" is required.
struct MissionCreate {
    QString format = QStringLiteral("podcast");
    PodcastVariant variant = PodcastVariant::conversa;
    QList<QString> voiceIds {};
    QString focus {};
    QString audience {};
    qint64 minutes = 0;
    std::optional<qint64> slideCount {};

    bool operator==(const MissionCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(MissionCreate, (), (format, variant, voiceIds, focus, audience, minutes, slideCount))

} // namespace Zozodadi
