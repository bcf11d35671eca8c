#include "Models/Contracts/ContractLimits.h"

namespace Zozodadi {

namespace ContractCoding {

QString cutText(QString text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype keep = limit - 1;
    // Never half of a surrogate pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.append(ellipsis);
    return text;
}

} // namespace ContractCoding

} // namespace Zozodadi
