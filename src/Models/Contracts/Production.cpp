/*
 * Converts a ProductionDetail to and from its list entry by copying the eight fields they share,
 * and flattens the detail's chapters into one turn list.
 */
#include "Models/Contracts/Production.h"

namespace Zozodadi {

QList<ProductionTurn> ProductionDetail::turns() const
{
    QList<ProductionTurn> all;
    // Chapters are appended in list order, so a turn's index counts every turn of the chapters
    // before it.
    for (const ProductionChapter& chapter : chapters)
        all.append(chapter.turns);
    return all;
}

qint64 ProductionDetail::voiceIndex(const QString& role) const
{
    // Where several voices share a role, the first one wins.
    for (qsizetype i = 0; i < voices.size(); ++i) {
        if (voices.at(i).role == role)
            return i;
    }
    return 0;
}

ProductionDetail ProductionDetail::of(const Production& listed)
{
    // The fields follow declaration order, as designated initializers require; voices, chapters,
    // warnings and deck keep their defaults.
    return { .id = listed.id,
        .notebookId = listed.notebookId,
        .missionId = listed.missionId,
        .format = listed.format,
        .variant = listed.variant,
        .title = listed.title,
        .duration = listed.duration,
        .createdAt = listed.createdAt };
}

Production ProductionDetail::listing() const
{
    return { .id = id,
        .notebookId = notebookId,
        .missionId = missionId,
        .format = format,
        .variant = variant,
        .title = title,
        .duration = duration,
        .createdAt = createdAt };
}

} // namespace Zozodadi
