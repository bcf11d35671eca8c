#pragma once

#include <QProxyStyle>

class QLineEdit;

namespace Zozodadi {

// A text field drawn as a faint recess: black at 4.5 % opacity in a rounded
// rectangle of radius 3, the text 8 units in from every edge, no frame and no
// focus ring; while it shows the keyboard's focus, the recorder's focus edge
// runs inside the recess, within the padding.
class ReporterTextFieldStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr qreal padding = 8;
    static constexpr qreal cornerRadius = 3;

    static ReporterTextFieldStyle* shared();
    static void apply(QLineEdit* field);
    // Paints the recess filling `rect`, at a design scale: also the ground
    // of the other fields and lists drawn in this look.
    static void paintRecess(QPainter& painter, const QRectF& rect, qreal scale);
    // The recess and, when `focusShown`, the focus edge inside it: a field
    // drawn in this look by its holder (one of several lines, say).
    static void paintField(QPainter& painter, const QRectF& rect, qreal scale, bool focusShown);

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override;

private:
    ReporterTextFieldStyle();
};

} // namespace Zozodadi
