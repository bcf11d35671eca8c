#pragma once

#include "Models/Contracts/MissionCreate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace Zozodadi {

// The eight formats a production is made in: the id exchanged with the
// service, the label and symbol every view shows, and the voices a
// production of the format takes. Seven are spoken pieces; "radedavu" is a
// slide deck without voices.
class FormatKind {
public:
    enum Case { podcast, palestra, monologo, aula, reflexao, discurso, sermao, radedavu };

    constexpr FormatKind(Case value) // NOLINT(google-explicit-constructor): a case is a format
        : m_case(value)
    {
    }

    // The eight formats in catalogue order.
    static const QList<FormatKind>& allCases();
    // The format with exactly this id (case-sensitive), or none.
    static std::optional<FormatKind> fromRawValue(QStringView id);
    // The format named by a production's format id; an id the catalogue does
    // not know (a newer format of the service, "") gives none.
    static std::optional<FormatKind> fromProduction(QStringView formatID) { return fromRawValue(formatID); }

    constexpr Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;
    // The name of the symbol in the bundle's icons.
    QString symbol() const;
    // Every format can be chosen.
    bool available() const { return true; }
    // Asks for one voice rather than several. False for "radedavu" too,
    // which takes none: whether a number of voices fits is the range's call.
    bool singleVoice() const;
    // The smallest and largest number of voices; the variant matters only
    // for the podcast.
    VoiceRange voiceRange(PodcastVariant variant) const;
    // One role label per voice, in voice order.
    QStringList roleLabels(PodcastVariant variant, qint64 voices) const;

    constexpr bool operator==(const FormatKind&) const = default;

private:
    Case m_case;
};

inline size_t qHash(FormatKind format, size_t seed = 0)
{
    return ::qHash(int(format.value()), seed);
}

} // namespace Zozodadi
