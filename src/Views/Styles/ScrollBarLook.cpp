/*
 * Styles a scroll bar of either orientation with one style sheet: a transparent bar 10 units
 * thick, and a handle in the theme's line colour with rounded corners and a minimum length. The
 * bar has no arrow buttons and no page fill.
 */
#include "Views/Styles/ScrollBarLook.h"

#include "Look/Theme.h"

#include <QScrollBar>
#include <algorithm>

namespace Zozodadi {

void applyScrollBarLook(QScrollBar* bar, qreal scale)
{
    // Turns design units into whole pixels at the given scale, never fewer than 1. At scale 0.1,
    // 2.5 units would round to 0 and become 1.
    const auto px = [scale](qreal units) { return QString::number(std::max(1, qRound(units * scale))); };
    // The 5-unit handle margin sits on the left for a vertical bar and on the top for a horizontal
    // one. At scale 1 the handle is therefore 5 pixels of the 10-pixel bar. The zero-sized add and
    // sub lines remove the arrows.
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: %4px;"
                       " margin: 0 0 0 %5px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0; border: none; background: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
                       "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:horizontal { background: %2; border-radius: %3px; min-width: %4px;"
                       " margin: %5px 0 0 0; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal"
                       " { width: 0; border: none; background: none; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(px(10), Theme::line.name(), px(2.5), px(24), px(5)));
}

} // namespace Zozodadi
