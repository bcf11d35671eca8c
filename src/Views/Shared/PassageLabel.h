#pragma once

#include "Models/Contracts/Source.h"

#include <QString>

namespace Zozodadi::PassageLabel {

// Where a passage lies, in words: "página 12 · Resumo · 1:15 · fala da
// conversa", each part only when the locator has it; "trecho" when it has
// none. Start times read as the clock does, so a negative start reads 0:00
// and one without a whole number of seconds reads --:--.
QString location(const Locator& locator);

// What a citation chip says: the location, or the source's title when the
// location is only "trecho".
QString chip(const PassageView& passage);

// The source's title and the location ("Relatório · página 3"), or the title
// alone when the location is only "trecho". Used for hover help and for
// what a screen reader says.
QString shortLabel(const PassageView& passage);

} // namespace Zozodadi::PassageLabel
