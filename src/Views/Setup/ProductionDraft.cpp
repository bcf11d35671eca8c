/*
 * Keeps one production's inputs and turns them into the service's request. The voice range, taken
 * from the format and variant, bounds the rest. A change of either trims the chosen voices, toggle
 * appends only within the range, and blocker counts the chosen voices against it last, after the
 * notebook's permission and a ready source. The duration maps to and from the knob's 0...1
 * position linearly over 3...40 minutes.
 */
#include "Views/Setup/ProductionDraft.h"

#include <algorithm>
#include <cmath>

namespace Zozodadi {

ProductionDraft::ProductionDraft(FormatKind format)
    : m_format(format)
{
}

void ProductionDraft::setFormat(FormatKind format)
{
    if (m_format == format)
        return;
    m_format = format;
    trimChoice();
}

void ProductionDraft::setVariant(PodcastVariant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    trimChoice();
}

std::optional<int> ProductionDraft::position(const QString& voiceID) const
{
    const qsizetype index = m_chosen.indexOf(voiceID);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

void ProductionDraft::toggle(const QString& voiceID)
{
    const qsizetype index = m_chosen.indexOf(voiceID);
    if (index >= 0) {
        m_chosen.removeAt(index);
        return;
    }
    // With a range of one already full, the new voice replaces the old: with A chosen, toggling B
    // leaves [B]. With a range of 2 to 4 and four chosen, a fifth is ignored.
    const qint64 most = voiceRange().upper;
    if (m_chosen.size() < most)
        m_chosen.append(voiceID);
    else if (most == 1)
        m_chosen = QStringList { voiceID };
}

void ProductionDraft::trimChoice()
{
    // A negative upper bound counts as 0, so resize never gets a negative size. resize keeps the
    // front of the list, so the first roles keep their voices.
    const qint64 most = std::max<qint64>(0, voiceRange().upper);
    if (m_chosen.size() > most)
        m_chosen.resize(most);
}

bool ProductionDraft::keepOnly(const QList<Voice>& voices)
{
    const qsizetype before = m_chosen.size();
    // The kept ids stay in their order, so the later voices move up into the roles of the dropped
    // ones.
    m_chosen.removeIf([&](const QString& id) {
        return std::none_of(voices.begin(), voices.end(), [&](const Voice& voice) { return voice.id == id; });
    });
    return m_chosen.size() != before;
}

void ProductionDraft::setMinutes(int minutes)
{
    m_minutes = std::clamp(minutes, fewestMinutes, mostMinutes);
}

void ProductionDraft::setSlideCount(int count)
{
    m_slideCount = std::clamp(count, fewestSlides, mostSlides);
}

double ProductionDraft::knobValue(int minutes)
{
    // Example: 12 minutes gives (12 - 3) / 37 = 9/37, about 0.243.
    return double(minutes - fewestMinutes) / (mostMinutes - fewestMinutes);
}

int ProductionDraft::minutesAt(double value)
{
    // NaN counts as 0, the fewest minutes. Example: 0.25 gives 3 + 0.25 × 37 = 12.25, rounded to
    // 12. The result always lies in 3...40.
    const double position = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    // std::round takes halves away from zero.
    return int(std::round(fewestMinutes + position * (mostMinutes - fewestMinutes)));
}

VoiceRange ProductionDraft::voiceRange() const
{
    return m_format.voiceRange(m_variant);
}

QStringList ProductionDraft::roleLabels() const
{
    // With none chosen and a range starting at 2, two role labels still show.
    return m_format.roleLabels(m_variant, std::max<qint64>(m_chosen.size(), voiceRange().lower));
}

QString ProductionDraft::rangeText() const
{
    const VoiceRange range = voiceRange();
    if (range.lower == range.upper)
        return QString::number(range.lower);
    return QStringLiteral("%1 a %2").arg(range.lower).arg(range.upper);
}

std::optional<QString> ProductionDraft::blocker(const Notebook& notebook, const QList<Source>& sources) const
{
    if (!notebook.externalProcessing)
        return QStringLiteral("Permita o processamento externo do caderno para produzir.");
    const bool anyReady = std::any_of(
        sources.begin(), sources.end(), [](const Source& source) { return source.status == SourceStatus::ready; });
    if (!anyReady)
        return QStringLiteral("Adicione uma fonte ao caderno.");
    if (voiceRange().contains(m_chosen.size()))
        return std::nullopt;
    if (m_format.singleVoice())
        return QStringLiteral("Escolha a voz.");
    // Example: a range of 2 to 4 with one voice chosen gives "Escolha 2 a 4 vozes, na ordem dos
    // papéis.".
    return QStringLiteral("Escolha %1 vozes, na ordem dos papéis.").arg(rangeText());
}

bool ProductionDraft::canProduce(const Notebook& notebook, const QList<Source>& sources, bool connected) const
{
    // blocker ignores the connection, so a form with no reason still cannot produce while
    // disconnected.
    return connected && !blocker(notebook, sources);
}

QString ProductionDraft::produceTitle() const
{
    return QStringLiteral("Produzir ") + m_format.label().toLower();
}

MissionCreate ProductionDraft::request() const
{
    // For the slide deck the voice ids go empty and the slide count is set. For any other format
    // the slide count keeps MissionCreate's default.
    const bool deck = m_format == FormatKind::radedavu;
    MissionCreate request;
    request.format = m_format.rawValue();
    request.variant = m_variant;
    request.voiceIds = deck ? QList<QString> {} : QList<QString>(m_chosen);
    request.focus = focus;
    request.audience = audience;
    request.minutes = m_minutes;
    if (deck)
        request.slideCount = m_slideCount;
    return request;
}

} // namespace Zozodadi
