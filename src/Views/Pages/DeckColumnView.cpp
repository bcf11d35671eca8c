/*
 * Builds one column of a two-column slide as a vertical stack of two text blocks: the title and
 * the bulleted items. Every design size is multiplied by the given scale. A trailing stretch keeps
 * both blocks at the top when the row is taller than the column.
 */
#include "Views/Pages/DeckColumnView.h"

#include "Look/Theme.h"
#include "Views/Shared/PaneLabels.h"

#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal spacing = 8;
constexpr qreal titleSize = 14;
constexpr qreal itemSize = 13;
constexpr qreal itemLineSpacing = 3;

} // namespace

QString DeckColumnView::itemsText(const DeckColumn& column)
{
    QStringList items;
    for (const QString& item : column.items)
        items.append(QStringLiteral("• ") + item);
    return items.join(u'\n');
}

DeckColumnView::DeckColumnView(const DeckColumn& column, qreal scale, QWidget* parent)
    : QWidget(parent)
{
    const qreal s = scale;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(spacing * s));
    stack->addWidget(textBlock(column.title, { Theme::text(titleSize * s, QFont::DemiBold), Theme::ink }));
    stack->addWidget(textBlock(itemsText(column), { Theme::text(itemSize * s), Theme::ink, itemLineSpacing * s }));
    // Without this stretch the extra height of a taller neighbour would go to the blocks instead
    // of below them.
    stack->addStretch(1);
}

} // namespace Zozodadi
