/*
 * Keeps one table row per format, and every per-format question reads that format's row. allCases
 * lists the cases in enum order, and fromRawValue scans them, comparing ids. Voice ranges and role
 * labels come from the row's solo role for single-voice formats. Podcast defers to its variant,
 * and aula and radedavu have their own rules.
 */
#include "Desktop/Formats.h"

#include <algorithm>

namespace Zozodadi {

namespace {

struct Entry {
    const char16_t* id;
    const char16_t* label;
    const char16_t* symbol;
    // The one role of a single-voice format.
    const char16_t* soloRole;
};

// In the order of FormatKind::Case.
constexpr Entry entries[] = {
    { u"podcast", u"Podcast", u"mic", nullptr },
    { u"palestra", u"Palestra", u"person.wave.2", u"palestrante" },
    { u"monologo", u"Monólogo", u"theatermasks", u"narrador" },
    { u"aula", u"Aula", u"graduationcap", nullptr },
    { u"reflexao", u"Reflexão", u"leaf", u"narrador" },
    { u"discurso", u"Discurso", u"megaphone", u"orador" },
    { u"sermao", u"Sermão", u"book.closed", u"pregador" },
    { u"radedavu", u"Radedavu", u"rectangle.on.rectangle", nullptr },
};

const Entry& entry(FormatKind format)
{
    // The row is picked by the case value, so the rows must stay in enum order; a moved row would
    // give another format's id and label.
    return entries[format.value()];
}

} // namespace

const QList<FormatKind>& FormatKind::allCases()
{
    static const QList<FormatKind> cases { podcast, palestra, monologo, aula, reflexao, discurso, sermao, radedavu };
    return cases;
}

std::optional<FormatKind> FormatKind::fromRawValue(QStringView id)
{
    for (const FormatKind format : allCases()) {
        // The comparison is exact, so "Podcast" or " podcast" gives none.
        if (id == QStringView(entry(format).id))
            return format;
    }
    return std::nullopt;
}

QString FormatKind::rawValue() const
{
    return QString::fromUtf16(entry(*this).id);
}

QString FormatKind::label() const
{
    return QString::fromUtf16(entry(*this).label);
}

QString FormatKind::symbol() const
{
    return QString::fromUtf16(entry(*this).symbol);
}

bool FormatKind::singleVoice() const
{
    return entry(*this).soloRole != nullptr;
}

VoiceRange FormatKind::voiceRange(PodcastVariant variant) const
{
    switch (m_case) {
    case podcast:
        return Zozodadi::voiceRange(variant);
    case aula:
        return { 1, 2 };
    case radedavu:
        return { 0, 0 };
    default:
        // These are the five formats with a solo role, each taking exactly one voice.
        return { 1, 1 };
    }
}

QStringList FormatKind::roleLabels(PodcastVariant variant, qint64 voices) const
{
    switch (m_case) {
    case podcast:
        return Zozodadi::roleLabels(variant, voices);
    case aula:
        // voices is clamped to 0..2 first: 1 gives only "professor", and 5 gives both labels.
        return QStringList { QStringLiteral("professor"), QStringLiteral("aluno") }.first(
            std::clamp<qint64>(voices, 0, 2));
    case radedavu:
        return {};
    default:
        // Only the five single-voice formats reach here, and each has a non-null solo role.
        return { QString::fromUtf16(entry(*this).soloRole) };
    }
}

} // namespace Zozodadi
