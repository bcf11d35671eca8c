/*
 * Builds the words for where a passage lies from its locator. location joins the parts the locator
 * has, and chip and shortLabel compare its result with the "trecho" fallback to decide whether the
 * source title replaces it.
 */
#include "Views/Shared/PassageLabel.h"

#include "Text/Clock.h"

#include <QStringList>

namespace Zozodadi::PassageLabel {

namespace {

const QString separator = QStringLiteral(" · ");
const QString anyPassage = QStringLiteral("trecho");

} // namespace

QString location(const Locator& locator)
{
    QStringList parts;
    if (locator.page)
        parts.append(QStringLiteral("página ") + QString::number(*locator.page));
    if (locator.section)
        parts.append(*locator.section);
    if (locator.startSeconds)
        parts.append(Clock::format(*locator.startSeconds));
    if (locator.messageId)
        parts.append(QStringLiteral("fala da conversa"));
    // An empty locator gives exactly "trecho", which is the string chip and shortLabel test for.
    return parts.isEmpty() ? anyPassage : parts.join(separator);
}

QString chip(const PassageView& passage)
{
    const QString where = location(passage.locator);
    return where == anyPassage ? passage.sourceTitle : where;
}

QString shortLabel(const PassageView& passage)
{
    const QString where = location(passage.locator);
    return where == anyPassage ? passage.sourceTitle : passage.sourceTitle + separator + where;
}

} // namespace Zozodadi::PassageLabel
