/*
 * Measures, cuts and paints one line set with EqualDigits. fitted() shortens the text to the
 * widget's width, and paintEvent draws the result centred vertically. The same width function
 * serves the size hint, the cut and right alignment, so they agree with what is drawn.
 */
#include "Views/Shared/EqualDigitsLine.h"

#include "Views/Shared/EqualDigits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

const QString ellipsis = QStringLiteral("…");

} // namespace

EqualDigitsLine::EqualDigitsLine(QWidget* parent)
    : QWidget(parent)
{
    // Fixed height: the line is always one font line tall.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EqualDigitsLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size hint follows the text's width.
    updateGeometry();
    update();
}

void EqualDigitsLine::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    // Alignment only moves the drawing, so no new geometry is needed.
    update();
}

QString EqualDigitsLine::fitted(const QString& text, const QFont& font, qreal width)
{
    if (EqualDigits::width(font, text) <= width)
        return text;
    // The longest beginning that fits with the ellipsis: widths only grow
    // with the length, so halving finds it.
    qsizetype fits = 0, over = text.size();
    // Binary search: a beginning of length `fits` is taken to fit with the ellipsis (0 is assumed
    // to fit) and one of length `over` is not. For a 10-character text the first probe is 5.
    while (over - fits > 1) {
        const qsizetype middle = (fits + over) / 2;
        // Trimmed so that no space is left before the ellipsis.
        if (EqualDigits::width(font, QStringView(text).left(middle).trimmed().toString() + ellipsis) <= width)
            fits = middle;
        else
            over = middle;
    }
    // Never split a character made of two code units.
    if (fits > 0 && text.at(fits - 1).isHighSurrogate())
        --fits;
    return QStringView(text).left(fits).trimmed().toString() + ellipsis;
}

QSize EqualDigitsLine::sizeHint() const
{
    return QSize(int(std::ceil(EqualDigits::width(font(), m_text))), int(std::ceil(QFontMetricsF(font()).height())));
}

QSize EqualDigitsLine::minimumSizeHint() const
{
    // Room for the ellipsis alone: the rest can be cut.
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(ellipsis))), sizeHint().height());
}

void EqualDigitsLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void EqualDigitsLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    // Centres one line in whatever height the widget is given.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    const QString shown = fitted(m_text, font(), width());
    // Right alignment measures the shown, possibly cut, text so that its end meets the right edge.
    const qreal x = (m_alignment & Qt::AlignRight) ? width() - EqualDigits::width(font(), shown) : 0;
    EqualDigits::draw(painter, font(), QPointF(x, baseline), shown);
}

} // namespace Zozodadi
