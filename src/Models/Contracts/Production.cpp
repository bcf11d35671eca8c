#include "Models/Contracts/Production.h"

QList<ProductionTurn> ProductionDetail::turns() const
{
    QList<ProductionTurn> all;
    for (const ProductionChapter& chapter : chapters)
        all.append(chapter.turns);
    return all;
}

qint64 ProductionDetail::voiceIndex(const QString& role) const
{
    for (qsizetype i = 0; i < voices.size(); ++i) {
        if (voices.at(i).role == role)
            return i;
    }
    return 0;
}
