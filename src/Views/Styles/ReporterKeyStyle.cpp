#include "Views/Styles/ReporterKeyStyle.h"

#include <QPushButton>
#include <QStyleOptionButton>

namespace Zozodadi {

ReporterKeyStyle::ReporterKeyStyle()
    : ReporterCapStyle(disabledOpacity)
{
}

ReporterKeyStyle* ReporterKeyStyle::shared()
{
    static auto* style = new ReporterKeyStyle;
    return style;
}

void ReporterKeyStyle::apply(QPushButton* button)
{
    install(button, shared());
}

QSize ReporterKeyStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    if (type == CT_PushButton)
        return contents;
    return ReporterCapStyle::sizeFromContents(type, option, contents, widget);
}

void ReporterKeyStyle::drawLabel(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) const
{
    // A disabled key fades as a whole; its label keeps the caller's colours
    // and icon instead of also taking the palette's disabled look.
    QStyleOptionButton label = option;
    label.state |= State_Enabled;
    label.palette.setCurrentColorGroup(QPalette::Active);
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
}

} // namespace Zozodadi
