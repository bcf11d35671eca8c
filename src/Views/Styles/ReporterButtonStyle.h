#pragma once

#include "Views/Styles/ReporterCapStyle.h"

#include <QFont>

namespace Zozodadi {

// A labelled key cap: the button's text in the text face at 12 medium, ink,
// padded 14 units left and right and 9 top and bottom; lit as the view sets
// it (ReporterCapStyle::setLit(): the chosen key of a choice); while
// disabled its cap is dull and its label at half opacity.
class ReporterButtonStyle : public ReporterCapStyle {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.5;
    static constexpr qreal paddingX = 14, paddingY = 9;

    static ReporterButtonStyle* shared();
    static void apply(QPushButton* button);
    // Gives the look to every push button under `root` that has no style of
    // its own: a window's default button style.
    static void applyWhereUnstyled(QWidget* root);

    // The label face at a design scale.
    static QFont labelFont(qreal scale);
    // The whole look of a button in this style, for other styles that draw
    // exactly like its key cap: unlit unless `lit` says otherwise.
    static void paintButton(QPainter* painter, const QStyleOptionButton& option, qreal scale, bool lit = false);

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override;

protected:
    void drawLabel(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) const override;

private:
    ReporterButtonStyle();
};

} // namespace Zozodadi
