/*
 * Paints and sizes push buttons as key caps in the text face. The cap itself is drawn by
 * ReporterCapStyle. paintLabel() draws the label for both drawLabel(), which ReporterCapStyle
 * calls for a styled widget, and paintButton(), which other styles call with a scale of their own.
 * sizeFromContents() measures with the same font, spacing and '&'-stripped text, so a label fits
 * the size it asked for. One instance, made on first use, serves every button.
 */
#include "Views/Styles/ReporterButtonStyle.h"

#include "Look/Theme.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterControlFace.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr qreal iconSpacing = 6;

void paintLabel(QPainter* painter, const QStyleOptionButton& option, qreal scale)
{
    const QFont font = ReporterButtonStyle::labelFont(scale);
    const QFontMetricsF metrics(font);
    const QString& text = option.text;
    // The '&' mnemonic marks are dropped before measuring, since TextHideMnemonic keeps them off
    // the screen.
    const qreal textWidth = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    const bool hasIcon = !option.icon.isNull();
    // The gap after the icon is added only when text follows. For example, a 16-wide icon before
    // text at scale 1.5 takes 16 + 9 = 25.
    const qreal iconWidth = hasIcon ? option.iconSize.width() + (text.isEmpty() ? 0 : iconSpacing * scale) : 0;
    const QRectF area(option.rect);
    // The icon and text are centred as one block. With a centre of 100, an icon share of 25 and
    // text 50 wide, x = 62.5.
    qreal x = area.center().x() - (iconWidth + textWidth) / 2;
    if (hasIcon) {
        const QSize size = option.iconSize;
        // Like the text, the icon keeps its look when disabled: the whole
        // cap fades instead.
        option.icon.paint(painter,
            QRectF(x, area.center().y() - size.height() / 2.0, size.width(), size.height()).toRect(), Qt::AlignCenter);
        x += iconWidth;
    }
    painter->setFont(font);
    painter->setPen(Theme::ink);
    painter->drawText(QRectF(x, area.top(), textWidth + 1, area.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, text);
}

} // namespace

ReporterButtonStyle::ReporterButtonStyle()
    : ReporterCapStyle(disabledOpacity)
{
}

ReporterButtonStyle* ReporterButtonStyle::shared()
{
    // Created on the first call and never deleted, so every button that installs it shares one
    // instance for the process.
    static auto* style = new ReporterButtonStyle;
    return style;
}

void ReporterButtonStyle::applyWhereUnstyled(QWidget* root)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        // A button still on the application's style has none of its own. A button given another
        // style keeps it.
        if (button->style() == QApplication::style())
            apply(button);
    }
}

void ReporterButtonStyle::apply(QPushButton* button)
{
    install(button, shared());
}

QFont ReporterButtonStyle::labelFont(qreal scale)
{
    return Theme::text(12 * scale, QFont::Medium);
}

void ReporterButtonStyle::paintButton(QPainter* painter, const QStyleOptionButton& option, qreal scale, bool lit)
{
    QStyleOptionButton label = option;
    // The label is laid out on the cap's top face, not the whole button rectangle.
    label.rect = ReporterControlFace::topFace(QRectF(option.rect), scale).toAlignedRect();
    // paintCap() calls the lambda with the painter the label should go to, which can differ from
    // `painter`.
    paintCap(painter, QRectF(option.rect), lit, option.state & State_Sunken, option.state & State_Enabled, scale,
        disabledOpacity, [&](QPainter* target) { paintLabel(target, label, scale); });
}

QSize ReporterButtonStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Other contents, or an option that is not a button's, keep the base style's size.
    if (type != CT_PushButton || !button)
        return ReporterCapStyle::sizeFromContents(type, option, contents, widget);
    const qreal scale = designScale(widget);
    const QFontMetricsF metrics(labelFont(scale));
    qreal width = metrics.horizontalAdvance(QString(button->text).remove(QLatin1Char('&')));
    qreal height = metrics.height();
    if (!button->icon.isNull()) {
        width += button->iconSize.width() + (button->text.isEmpty() ? 0 : iconSpacing * scale);
        height = std::max<qreal>(height, button->iconSize.height());
    }
    // Padding is added on both sides. For example, text 60 wide and 18 high at scale 1 gives 60 +
    // 28 = 88 by 18 + 18 = 36.
    return QSize(int(std::ceil(width + 2 * paddingX * scale)), int(std::ceil(height + 2 * paddingY * scale)));
}

void ReporterButtonStyle::drawLabel(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) const
{
    paintLabel(painter, option, designScale(widget));
}

} // namespace Zozodadi
