#pragma once

#include "Models/Contracts/Production.h"
#include "Models/Contracts/Source.h"

#include <QString>

// What the lists of the main window's paper decide, apart from how they draw
// it: the words of a production's detail line, the status line of a source
// and whether a typed link may be sent.
namespace Zozodadi {

// The format part of a production's detail line: for a podcast the label of
// its variant ("Mesa redonda"), or "Podcast" when the variant names none;
// else the format's label ("Monólogo"), or the format text itself when the
// catalogue does not know it. Wire ids are compared exactly.
QString productionLabel(const Production& production);

namespace ListRules {

// The second line of a production's row: its label, " · " and its duration
// as minutes and seconds ("Mesa redonda · 62:05").
QString productionDetail(const Production& production);

// The second line of a source's row: "lendo…" while the service reads it,
// the passage count followed by " trechos" once read (always plural, "1
// trechos" included), "não foi possível ler" when reading failed.
QString statusLine(const Source& source);

// Where a row stands in its list, in words for screen readers: its place
// counted from 1 and the list's length, digits grouped as in Brazil ("3 de
// 5.000"). Every item counts, also those whose rows are not made.
QString spokenPosition(qsizetype index, qsizetype count);

// A typed link without the spaces (of any width) and tabs at its ends; line
// breaks stay.
QString trimmedLink(const QString& link);

// Whether a typed link may be sent: once trimmed, it begins with "http://"
// or "https://", in those very letters. Nothing else about it is checked.
bool isValidLink(const QString& link);

} // namespace ListRules

} // namespace Zozodadi
