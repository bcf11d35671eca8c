/*
 * Builds a voice's one-line summary from a fixed set of its provider labels, taken in a fixed
 * order.
 */
#include "Models/Contracts/AccountVoice.h"

#include <QStringList>

namespace Zozodadi {

QStringList AccountVoice::summaryPieces() const
{
    static const QStringList summaryLabels = { QStringLiteral("accent"), QStringLiteral("gender"),
        QStringLiteral("age"), QStringLiteral("use_case"), QStringLiteral("language") };
    QStringList pieces;
    for (const QString& label : summaryLabels) {
        // A label that is absent adds no piece.
        const auto it = labels.constFind(label);
        if (it != labels.constEnd())
            pieces.append(QString(*it).replace(u'_', u' '));
    }
    return pieces;
}

QString AccountVoice::summary() const
{
    return summaryPieces().join(QStringLiteral(" · "));
}

} // namespace Zozodadi
