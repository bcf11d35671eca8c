/*
 * Builds Qt style sheets for menus and the menu bar from the theme's colours and the header's
 * pixel sizes, and applies them with the text font and rounded popup corners. The bar's sheet ends
 * with the menu sheet, so menus that are the bar's children take their rules from it.
 */
#include "Views/Styles/MenuLook.h"

#include "Look/Theme.h"
#include "Views/Styles/PopupCorners.h"

#include <QMenu>
#include <QMenuBar>

namespace Zozodadi::MenuLook {

namespace {

// Only red, green and blue, as #rrggbb; any alpha in the colour is dropped.
QString hex(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

// Vertical padding of a row: the row height less the text's line.
constexpr int rowPadding = (rowHeight - 16) / 2;

} // namespace

QString menuStyle()
{
    // Each arg fills the lowest remaining markers: %2 serves both the border and the separator,
    // and %5, rowPadding, is (28 - 16) / 2 = 6 pixels above and below a row's text.
    return QStringLiteral(
        "QMenu { background: %1; border: 1px solid %2; border-radius: %3px; padding: 5px 0px; }"
        "QMenu::item { color: %4; background: transparent; padding: %5px 28px %5px 14px; margin: 0px 5px;"
        " border-radius: 5px; }"
        "QMenu::item:selected { background: %6; color: %7; }"
        "QMenu::item:disabled { color: %8; background: transparent; }"
        "QMenu::icon { padding-left: 8px; }"
        "QMenu::separator { height: 1px; background: %2; margin: 5px 12px; }")
        .arg(hex(Theme::background), hex(Theme::line))
        .arg(radius)
        .arg(hex(Theme::ink))
        .arg(rowPadding)
        .arg(hex(Theme::accent), hex(Theme::onAccent), hex(Theme::line.darker(125)));
}

QString barStyle()
{
    return QStringLiteral(
               "QMenuBar { background: %1; color: %2; padding: 2px 6px; }"
               "QMenuBar::item { background: transparent; color: %2; padding: 4px 10px; border-radius: 5px; }"
               "QMenuBar::item:selected { background: %3; }"
               "QMenuBar::item:pressed { background: %4; color: %5; }")
               .arg(hex(barBackground), hex(barText), hex(barHover), hex(Theme::background), hex(Theme::ink))
        + menuStyle();
}

void apply(QMenu* menu)
{
    menu->setFont(Theme::text(textSize));
    menu->setStyleSheet(menuStyle());
    // The same radius as the sheet's border-radius, so the rounded corners match the drawn border.
    PopupCorners::roundMenu(menu, radius);
}

void apply(QMenuBar* bar)
{
    bar->setFont(Theme::text(textSize));
    bar->setStyleSheet(barStyle());
    // No sheet is set here: these menus take menuStyle's rules through the bar's own sheet.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        menu->setFont(Theme::text(textSize));
        PopupCorners::roundMenu(menu, radius);
    }
}

} // namespace Zozodadi::MenuLook
