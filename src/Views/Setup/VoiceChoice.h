#pragma once

#include "Models/Contracts/Voice.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

class QPainter;

namespace Zozodadi {

// The chip of one voice persona on its key in the production form: the
// order badge, the persona's name and, at the trailing edge, the role it
// speaks. The badge of a chosen voice takes the colour of its place
// (Theme::voice), the number of the place and a pale warm glow that reads on
// the amber of its lit key; an unchosen one is a plain circle in the card
// colour, ringed by a hairline. The role shows only when the place has one,
// in a deep warm brown that stays legible on the amber. A value the form makes anew whenever the choice, the format or
// the variant changes; it draws, it does not react.
struct VoiceChoice {
    static constexpr qreal badgeSide = 20;
    static constexpr qreal glowRadius = 5;
    static constexpr qreal spacing = 10;
    static constexpr qreal paddingX = 12, paddingY = 8;
    static constexpr QColor glow = QColor(0xFF, 0xE4, 0xA0);
    static constexpr QColor roleInk = QColor(0x5A, 0x3C, 0x17);

    Voice voice;
    // The place in the chosen order, from 0; none while not chosen.
    std::optional<int> position;
    QStringList roleLabels;

    // The role shown: the label of the place, when there is one.
    std::optional<QString> role() const;
    // "1" for the first place; empty while not chosen.
    QString number() const;
    QColor badgeColour() const;
    // What a screen reader says: the number, the name and the role shown.
    QString spokenText() const;

    // The padded row's natural size with the name in `nameFont`, at a design
    // scale.
    QSizeF size(const QFont& nameFont, qreal scale) const;
    // Draws the padded row in `area`; the name in `nameFont` and `ink`, the
    // name cut short rather than crowd the role.
    void paint(QPainter& painter, const QRectF& area, const QFont& nameFont, const QColor& ink, qreal scale) const;
    // Where the badge lies in a padded row `area`.
    static QRectF badgeRect(const QRectF& area, qreal scale);
};

} // namespace Zozodadi
