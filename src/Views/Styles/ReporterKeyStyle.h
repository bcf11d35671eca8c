#pragma once

#include "Views/Styles/ReporterCapStyle.h"

namespace Zozodadi {

// A key of the recorder with the label as its caller made it (the button's
// own icon, text, font and colours, no padding); lit as the view sets it
// (ReporterCapStyle::setLit()); while disabled its cap is dull and its label
// at 55 % opacity.
class ReporterKeyStyle : public ReporterCapStyle {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.55;

    static ReporterKeyStyle* shared();
    static void apply(QPushButton* button);

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override;

protected:
    void drawLabel(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) const override;

private:
    ReporterKeyStyle();
};

} // namespace Zozodadi
