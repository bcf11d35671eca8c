/*
 * Splits the product name into a head and a two-letter tail, each in its own title font, then
 * measures and paints them side by side. sizeHint() and paintEvent() each rebuild the runs from
 * m_size, so what is measured is what is drawn.
 */
#include "Views/Shared/Wordmark.h"

#include "Look/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

struct Runs {
    QString head, tail;
    QFont headFont, tailFont;
};

Runs runs(qreal size)
{
    const QString name = QString::fromLatin1(Wordmark::productName);
    // For "Zozodadi" this gives the head "Zozoda" and the tail "di".
    return { name.left(name.size() - 2), name.right(2), Theme::title(size), Theme::titleItalic(size) };
}

} // namespace

Wordmark::Wordmark(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setAccessibleName(QString::fromLatin1(productName));
}

QSize Wordmark::sizeHint() const
{
    const Runs r = runs(m_size);
    const QFontMetricsF head(r.headFont), tail(r.tailFont);
    // The italic run may lean past its advance; leave room for it.
    const qreal width
        = head.horizontalAdvance(r.head) + std::max(tail.horizontalAdvance(r.tail), tail.boundingRect(r.tail).right());
    // Fits the taller of the two fonts' lines.
    const qreal height = std::max(head.height(), tail.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void Wordmark::paintEvent(QPaintEvent*)
{
    const Runs r = runs(m_size);
    const QFontMetricsF head(r.headFont), tail(r.tailFont);
    // Both runs stand on one baseline.
    const qreal baseline = std::max(head.ascent(), tail.ascent());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(r.headFont);
    painter.setPen(Theme::ink);
    painter.drawText(QPointF(0, baseline), r.head);
    painter.setFont(r.tailFont);
    painter.setPen(Theme::accent);
    // The tail begins at the head's advance, the same point sizeHint() adds the tail's width from.
    painter.drawText(QPointF(head.horizontalAdvance(r.head), baseline), r.tail);
}

} // namespace Zozodadi
