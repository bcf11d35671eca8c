#pragma once

#include <QProxyStyle>

class QLineEdit;

namespace Zozodadi {

// A text field drawn as a faint recess: black at 4.5 % opacity in a rounded
// rectangle of radius 3, the text 8 units in from every edge, no frame and no
// focus ring.
class ReporterTextFieldStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr qreal padding = 8;

    static ReporterTextFieldStyle* shared();
    static void apply(QLineEdit* field);
    // Paints the recess filling `rect`, at a design scale: also the ground
    // of the other fields and lists drawn in this look.
    static void paintRecess(QPainter& painter, const QRectF& rect, qreal scale);

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override;

private:
    ReporterTextFieldStyle();
};

} // namespace Zozodadi
