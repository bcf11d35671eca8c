#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Zozodadi {

// The three pages of the main window's paper, in the order of their keys on
// the face. A page is known by the text printed on its key.
enum class ReporterTab { sources, script, productions };

namespace ReporterTabs {

inline constexpr std::array<ReporterTab, 3> all { ReporterTab::sources, ReporterTab::script, ReporterTab::productions };

// "FONTES", "ROTEIRO", "PRODUÇÕES".
QString rawValue(ReporterTab tab);
// The page whose key reads exactly `text`; none for any other text.
std::optional<ReporterTab> fromRawValue(const QString& text);

} // namespace ReporterTabs

} // namespace Zozodadi
