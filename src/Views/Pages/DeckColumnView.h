#pragma once

#include "Models/Contracts/ProductionDeck.h"

#include <QWidget>

namespace Zozodadi {

// One column of a two-column slide: its title in the text face at 14,
// semibold, and its items under it, 8 units lower, each after "• ", one per
// line, at 13 with 3 units between lines. It takes all the width it is
// given, its texts at the leading edge, in the ink.
class DeckColumnView : public QWidget {
    Q_OBJECT
public:
    // The items as one text: "• " before each, one line feed between them.
    static QString itemsText(const DeckColumn& column);

    DeckColumnView(const DeckColumn& column, qreal scale, QWidget* parent = nullptr);
};

} // namespace Zozodadi
