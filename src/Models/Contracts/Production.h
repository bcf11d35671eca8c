#pragma once

#include "Models/Contracts/ContractCoding.h"
#include "Models/Contracts/ProductionDeck.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One voice of a spoken production; turns name their speaker by `role`.
struct ProductionVoice {
    QString role {};
    QString roleLabel {};
    QString name {};
    QString voiceId {};

    bool operator==(const ProductionVoice&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProductionVoice, (), (role, roleLabel, name, voiceId))

inline size_t qHash(const ProductionVoice& voice, size_t seed = 0)
{
    return ContractCoding::hashRecord(voice, seed);
}

// One spoken turn; `voice` is the role of its speaker, times are seconds into
// the audio.
struct ProductionTurn {
    QString voice {};
    QString kind {};
    QString text {};
    double start = 0;
    double end = 0;
    QList<QString> passageIds {};

    bool operator==(const ProductionTurn&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProductionTurn, (), (voice, kind, text, start, end, passageIds))

inline size_t qHash(const ProductionTurn& turn, size_t seed = 0)
{
    return ContractCoding::hashRecord(turn, seed);
}

struct ProductionChapter {
    QString unitId {};
    QString title {};
    double start = 0;
    double end = 0;
    QList<ProductionTurn> turns {};

    bool operator==(const ProductionChapter&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProductionChapter, (), (unitId, title, start, end, turns))

inline size_t qHash(const ProductionChapter& chapter, size_t seed = 0)
{
    return ContractCoding::hashRecord(chapter, seed);
}

// One entry of a notebook's production list; identified by `id`. `format` and
// `variant` are plain texts: any text reads.
struct Production {
    QString id {};
    QString notebookId {};
    QString missionId {};
    QString format {};
    QString variant {};
    QString title {};
    double duration = 0;
    QDateTime createdAt {};

    bool operator==(const Production&) const = default;
};
BOOST_DESCRIBE_STRUCT(Production, (), (id, notebookId, missionId, format, variant, title, duration, createdAt))

inline size_t qHash(const Production& production, size_t seed = 0)
{
    return ContractCoding::hashRecord(production, seed);
}

// The whole production; identified by `id`. A detail that carries a deck is a
// slide deck, any other a spoken piece.
struct ProductionDetail {
    QString id {};
    QString notebookId {};
    QString missionId {};
    QString format {};
    QString variant {};
    QString title {};
    double duration = 0;
    QDateTime createdAt {};
    QList<ProductionVoice> voices {};
    QList<ProductionChapter> chapters {};
    QList<QString> warnings {};
    std::optional<ProductionDeck> deck {};

    // Every turn of every chapter in playing order; a turn's position here is
    // its index within the whole production.
    QList<ProductionTurn> turns() const;
    // Position in `voices` of the first voice with this role, 0 when none has
    // it (so never negative, but possibly out of range).
    qint64 voiceIndex(const QString& role) const;

    // The detail of the production `listed` as its list entry tells it: no
    // voices, chapters, warnings or deck.
    static ProductionDetail of(const Production& listed);
    // The production's entry in its notebook's list.
    Production listing() const;

    bool operator==(const ProductionDetail&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProductionDetail, (),
    (id, notebookId, missionId, format, variant, title, duration, createdAt, voices, chapters, warnings, deck))

} // namespace Zozodadi
