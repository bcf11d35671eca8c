/*
 * Makes the pane's small plain texts. textBlock sets a TextBlock's content and look in one call.
 * ElidedLabel keeps the whole text in m_text and shows a one-line shortened copy, which elide()
 * recomputes at the current width after each new text, resize or font change.
 */
#include "Views/Shared/PaneLabels.h"

#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SpokenDescription.h"

#include <QEvent>
#include <QFontMetrics>

namespace Zozodadi {

TextBlock* textBlock(const QString& text, const TextBlock::Look& look, bool selectable, TextBlock::Kind kind)
{
    auto* block = new TextBlock(kind);
    // Both at once: the text is written out once, in its look.
    block->setContent(text, look);
    block->setSelectable(selectable);
    return block;
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored width, plus a zero minimum width in minimumSizeHint, lets a layout squeeze the label
    // below its text; elide() then shortens it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_text = text;
    SpokenDescription::setToolTip(this, OutsideText::toolTip(text));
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
    const QString shown = QFontMetrics(font()).elidedText(OutsideText::oneLine(m_text), m_mode, width());
    // Skipping an unchanged text spares a relayout and repaint at every resize.
    if (shown != text())
        setText(shown);
}

} // namespace Zozodadi
