#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One column of a slide.
struct DeckColumn {
    QString title {};
    QList<QString> items {};

    bool operator==(const DeckColumn&) const = default;
};
BOOST_DESCRIBE_STRUCT(DeckColumn, (), (title, items))

// One slide; identified by `id` (ids need not differ within a deck).
struct DeckSlide {
    QString id {};
    QString layout {};
    QString title {};
    QList<QString> body {};
    QList<DeckColumn> columns {};
    std::optional<QString> visual {};
    std::optional<QString> artPrompt {};
    QString notes {};
    QList<QString> sourceBlockIds {};
    QList<QString> passageIds {};

    bool operator==(const DeckSlide&) const = default;
};
BOOST_DESCRIBE_STRUCT(
    DeckSlide, (), (id, layout, title, body, columns, visual, artPrompt, notes, sourceBlockIds, passageIds))

// A slide deck: its Markdown for the presentation application and its slides.
struct ProductionDeck {
    QString markdown {};
    QList<DeckSlide> slides {};

    bool operator==(const ProductionDeck&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProductionDeck, (), (markdown, slides))

} // namespace Zozodadi
