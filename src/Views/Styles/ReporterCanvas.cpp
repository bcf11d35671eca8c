#include "Views/Styles/ReporterCanvas.h"

#include "Look/ReporterLayout.h"
#include "Views/Styles/DesignScaleWatch.h"

#include <QVariant>

namespace Zozodadi {

namespace {

constexpr char frameProperty[] = "zozodadiReporterFrame";

void place(QWidget* widget, const QRectF& frame, qreal scale)
{
    // Edges are rounded, not sizes, so frames that touch in design units
    // still touch on screen.
    const QPoint topLeft(qRound(frame.left() * scale), qRound(frame.top() * scale));
    const QPoint bottomRight(qRound(frame.right() * scale), qRound(frame.bottom() * scale));
    widget->setGeometry(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
}

} // namespace

ReporterCanvas::ReporterCanvas(QWidget* parent)
    : QWidget(parent)
{
}

qreal ReporterCanvas::scale() const
{
    return ReporterLayout::scale(QSizeF(size()));
}

QRegion ReporterCanvas::paintedInFull() const
{
    return {};
}

QImage ReporterCanvas::backdrop() const
{
    return {};
}

void ReporterCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const qreal factor = scale();
    // The views shown inside that ask for it take the new scale before
    // anything is given a new size; the others hear of it with their own
    // size, and hidden ones when shown.
    if (!qFuzzyCompare(factor, m_told)) {
        m_told = factor;
        for (DesignScaleWatch* watch : findChildren<DesignScaleWatch*>()) {
            if (watch->when() == DesignScaleWatch::When::beforeSizes && watch->view()->isVisible())
                watch->follow();
        }
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant frame = child->property(frameProperty);
        if (frame.isValid())
            place(child, frame.toRectF(), factor);
    }
}

void reporterFrame(QWidget* widget, qreal x, qreal y, qreal width, qreal height)
{
    const QRectF frame(x, y, width, height);
    widget->setProperty(frameProperty, frame);
    place(widget, frame, designScale(widget->parentWidget()));
}

qreal designScale(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* canvas = qobject_cast<const ReporterCanvas*>(w))
            return canvas->scale();
    }
    return 1.0;
}

} // namespace Zozodadi
