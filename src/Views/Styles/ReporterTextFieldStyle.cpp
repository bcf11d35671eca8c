/*
 * Gives line edits a faint recess look by proxying the Fusion style. The panel primitive paints a
 * translucent rounded fill, plus the focus edge while the widget shows focus; the frame and
 * focus-rectangle primitives draw nothing. The contents rectangle and the size hint move by the
 * same inset: the padding times the design scale, less the line edit's own margin. That puts the
 * text the full padding in from every edge. One shared instance serves every field, and apply
 * installs it and turns the macOS focus ring off.
 */
#include "Views/Styles/ReporterTextFieldStyle.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace Zozodadi {

namespace {

// QLineEdit keeps a margin of its own inside the contents rectangle (2 across,
// 1 down); the style's inset makes up the rest of the padding.
constexpr qreal ownMarginX = 2, ownMarginY = 1;

} // namespace

ReporterTextFieldStyle::ReporterTextFieldStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Built once, on the first call, with the application object as its parent, so every field that
// uses it shares this one instance.
ReporterTextFieldStyle* ReporterTextFieldStyle::shared()
{
    static auto* style = [] {
        auto* created = new ReporterTextFieldStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void ReporterTextFieldStyle::apply(QLineEdit* field)
{
    field->setStyle(shared());
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void ReporterTextFieldStyle::paintRecess(QPainter& painter, const QRectF& rect, qreal scale)
{
    // The corner radius grows with the design scale, so at scale 2 a radius of 3 becomes 6 pixels.
    // The fill is black at alpha qRound(0.045 * 255) = 11.
    const qreal radius = cornerRadius * scale;
    QPainterPath recess;
    recess.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(recess, QColor(0, 0, 0, qRound(0.045 * 255)));
    painter.restore();
}

void ReporterTextFieldStyle::paintField(QPainter& painter, const QRectF& rect, qreal scale, bool focusShown)
{
    paintRecess(painter, rect, scale);
    // Inside the padding, clear of the text.
    if (focusShown)
        FocusEdge::paint(painter, rect, scale, cornerRadius);
}

void ReporterTextFieldStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // The panel is the whole field rectangle. Focus is read from the widget, not from the
        // option's state flags.
        paintField(*painter, QRectF(option->rect), designScale(widget), FocusEdge::shows(widget));
        return;
    // The frame and the focus rectangle draw nothing, because the recess and the focus edge stand
    // in for them.
    case PE_FrameLineEdit:
    case PE_FrameFocusRect:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

QRect ReporterTextFieldStyle::subElementRect(
    SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    if (element != SE_LineEditContents)
        return QProxyStyle::subElementRect(element, option, widget);
    const qreal scale = designScale(widget);
    // Example: at scale 1.5 the padding is 12 pixels, so x = 10 and y = 11. Adding back the edit's
    // own margins puts the text 12 pixels in from each edge.
    const int x = qRound(padding * scale - ownMarginX);
    const int y = qRound(padding * scale - ownMarginY);
    return option->rect.adjusted(x, y, -x, -y);
}

QSize ReporterTextFieldStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    if (type != CT_LineEdit)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    const qreal scale = designScale(widget);
    // Grows by the same inset per side as subElementRect takes away, so the hinted size fits the
    // contents with the full padding round them.
    const int x = qRound(padding * scale - ownMarginX);
    const int y = qRound(padding * scale - ownMarginY);
    return contents + QSize(2 * x, 2 * y);
}

} // namespace Zozodadi
