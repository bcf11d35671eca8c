#pragma once

#include "Desktop/Formats.h"
#include "Models/Contracts/Contracts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

// What the production form holds and decides, without a widget: the inputs
// of one production (format, variant, the chosen voice personas in role
// order, focus, audience, duration and slide count), the first reason it
// cannot start yet, and the request it sends. The form shows it and hands
// it the user's changes; the rules here are what its tests read as tables.
class ProductionDraft {
public:
    static constexpr int fewestMinutes = 3, mostMinutes = 40;
    static constexpr int fewestSlides = 4, mostSlides = 40;
    static constexpr int initialMinutes = 12, initialSlides = 12;

    explicit ProductionDraft(FormatKind format = FormatKind::podcast);

    FormatKind format() const { return m_format; }
    // Another format cuts the chosen voices to its most; the same format
    // changes nothing.
    void setFormat(FormatKind format);
    PodcastVariant variant() const { return m_variant; }
    // Likewise for another variant.
    void setVariant(PodcastVariant variant);

    // Persona ids in role order: the first speaks the first role.
    const QStringList& chosen() const { return m_chosen; }
    // The place of `voiceID` in the chosen order, counted from 0; none when
    // it is not chosen.
    std::optional<int> position(const QString& voiceID) const;
    // Removes a chosen voice (the later ones move up a place), else appends
    // it while the range has room, else, for a range of one voice, puts it in
    // place of the one chosen; a full range of several takes nothing more.
    void toggle(const QString& voiceID);
    // Keeps the first chosen voices, as many as the range allows.
    void trimChoice();
    // Forgets chosen ids no longer among `voices` (a persona deleted
    // meanwhile would otherwise still count, hold a role and be sent).
    // True when one was dropped.
    bool keepOnly(const QList<Voice>& voices);

    QString focus;
    QString audience;

    int minutes() const { return m_minutes; }
    // Limited to 3...40.
    void setMinutes(int minutes);
    int slideCount() const { return m_slideCount; }
    // Limited to 4...40.
    void setSlideCount(int count);

    // The duration knob's position for a number of minutes, 0 at 3 and 1 at
    // 40, and the whole number of minutes a position gives (halves away from
    // zero; a position outside 0...1 counts as the nearer end).
    static double knobValue(int minutes);
    static int minutesAt(double value);

    // The allowed number of voices for the format and variant.
    VoiceRange voiceRange() const;
    // One role per voice: for the chosen voices, and at least for the range's
    // fewest.
    QStringList roleLabels() const;
    // "2", or "2 a 4".
    QString rangeText() const;
    // The first reason the production cannot start: the notebook's
    // permission, then a ready source, then the number of voices.
    std::optional<QString> blocker(const Notebook& notebook, const QList<Source>& sources) const;
    // No reason, and the service is there to ask.
    bool canProduce(const Notebook& notebook, const QList<Source>& sources, bool connected) const;
    // "Produzir podcast".
    QString produceTitle() const;

    // The request as the service takes it: the variant always, the voices
    // and no slide count but for the slide deck, focus and audience exactly
    // as typed.
    MissionCreate request() const;

private:
    FormatKind m_format;
    PodcastVariant m_variant = PodcastVariant::conversa;
    QStringList m_chosen;
    int m_minutes = initialMinutes;
    int m_slideCount = initialSlides;
};

} // namespace Zozodadi
