#pragma once

#include "Look/Color.h"

#include <QFont>
#include <QLatin1String>
#include <array>

namespace Zozodadi::Theme {

// Palette. Equal values stay separate names: each says what it is for.
inline constexpr QColor background = Color(0xEEE9DC);
inline constexpr QColor sidebar = Color(0xE1DACC);
inline constexpr QColor card = Color(0xE7E1D4);
inline constexpr QColor line = Color(0xC6BEAF);
inline constexpr QColor ink = Color(0x242521);
inline constexpr QColor inkDim = Color(0x68645B);
inline constexpr QColor accent = Color(0x315E87);
inline constexpr QColor onAccent = Color(0xFAF7EF);
inline constexpr std::array<QColor, 4> voices { Color(0x315E87), Color(0x92592F), Color(0x466145), Color(0x79577D) };
inline constexpr QColor returned = Color(0x92592F);
inline constexpr QColor failure = Color(0xA13B31);
inline constexpr QColor success = Color(0x466145);

// The colour of the voice at a position: the four colours repeat.
QColor voice(int position);

// The families of the faces, as the bundled font files name them.
// The faces we changed for the bundle are modified versions of their
// originals, which their licences let no one publish under the originals'
// reserved names: each goes by a family of ours. The title face is EB
// Garamond with its lining figures as the plain digits ("c-1" rather than an
// old-style "c-I"); the text face and the serif are Inter and Linux Libertine
// in TrueType outlines, which load faster. Under names of their own, the
// system's copies of the same faces cannot stand in for them either. The
// code face is JetBrains Mono as its package ships it.
inline constexpr QLatin1String titleFamily { "Zozodadi Title" };
inline constexpr QLatin1String textFamily { "Zozodadi Text" };
inline constexpr QLatin1String monospacedFamily { "JetBrains Mono" };
inline constexpr QLatin1String serifFamily { "Zozodadi Serif" };

// Faces. Sizes are pixels of the surface drawn on: design units under a
// scaled painter, or design units times the scale for a placed widget.
// Qt takes whole pixel sizes, so a size is rounded (and never below 1).
QFont title(qreal size);
QFont titleItalic(qreal size);
QFont text(qreal size = 13, QFont::Weight weight = QFont::Normal);
// The reading serif of scripts and deck titles, regular or bold: a text
// serif with a bold cut that has every letter of the language (the title
// face's bold lacks the accented ones).
QFont serif(qreal size, QFont::Weight weight = QFont::Normal);
// The code face, with its ligatures off: code reads character by character.
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);
// The section-label face: the text face at 11, medium.
const QFont& label();

} // namespace Zozodadi::Theme
