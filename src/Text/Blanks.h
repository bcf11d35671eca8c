#pragma once

#include <QString>

// Blanks are the tab and every space character (the no-break space among
// them); a line break is no blank. Typed names, links and searches lose the
// blanks at their ends but keep their line breaks.
namespace Zozodadi::Blanks {

// `text` without the blanks at its ends.
QString trimmed(const QString& text);

} // namespace Zozodadi::Blanks
