/*
 * Helpers that make plain-text labels and text blocks with a given font and ink, and two label
 * widgets. ElidedLabel keeps its full text, shows it shortened to its current width and recomputes
 * that on every resize and font change. DigitsLabel sizes and draws its text through EqualDigits,
 * aligned left or right inside its own width.
 */
#include "Views/PaneLabels.h"

#include "Views/EqualDigits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

void setInk(QWidget* widget, const QColor& ink)
{
    // Both roles get the ink, so it applies whether a widget draws with WindowText or with Text.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, ink);
    colours.setColor(QPalette::Text, ink);
    widget->setPalette(colours);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setInk(label, ink);
    return label;
}

TextBlock* textBlock(const QString& text, const TextBlock::Look& look, bool selectable, TextBlock::Kind kind)
{
    auto* block = new TextBlock(kind);
    block->setLook(look);
    block->setText(text);
    block->setSelectable(selectable);
    return block;
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The ignored horizontal policy, together with a minimum width of zero, lets layouts shrink
    // the label below its text; elide then decides what is shown.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_text = text;
    // The tooltip and the accessible name always carry the full text, even while the label shows a
    // shortened one.
    setToolTip(text);
    setAccessibleName(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    // setText is only called when the shortened text differs, so a resize that does not change it
    // does not set the text again.
    const QString shown = QFontMetrics(font()).elidedText(m_text, m_mode, width());
    if (shown != text())
        setText(shown);
}

DigitsLabel::DigitsLabel(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_alignment(alignment)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void DigitsLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize DigitsLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Both width and height are rounded up, so the text is never clipped by a fractional pixel.
    return QSize(int(std::ceil(EqualDigits::width(font(), m_text))), int(std::ceil(metrics.height())));
}

void DigitsLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void DigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal textWidth = EqualDigits::width(font(), m_text);
    // Right alignment puts the text flush with the right edge: a width of 40 and a text 25.5 wide
    // start it at 14.5; every other alignment starts it at 0.
    const qreal x = (m_alignment & Qt::AlignRight) ? width() - textWidth : 0;
    // The baseline sits at the font's ascent, so the top of the text meets the top of the widget.
    EqualDigits::draw(painter, font(), QPointF(x, QFontMetricsF(font()).ascent()), m_text);
}

} // namespace Zozodadi
