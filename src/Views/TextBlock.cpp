#include "Views/TextBlock.h"

#include "Views/CitationText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

namespace Zozodadi {

TextBlock::TextBlock(Kind kind, QWidget* parent)
    : QTextEdit(parent)
    , m_kind(kind)
{
    setReadOnly(true);
    bare(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSelectable(false);
    m_look.font = font();
    m_look.colour = palette().color(QPalette::WindowText);
    rebuild();
}

TextBlock::~TextBlock() = default;

void TextBlock::bare(QTextEdit* edit)
{
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Its standard menu would speak English; copying works by keyboard.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->viewport()->setAutoFillBackground(false);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(colours);
    edit->document()->setDocumentMargin(0);
}

void TextBlock::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void TextBlock::setLook(const Look& look)
{
    m_look = look;
    rebuild();
}

void TextBlock::setSelectable(bool selectable)
{
    setTextInteractionFlags(
        selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    // A click lets the keyboard select and copy; Tab does not stop at
    // every message of a long list.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void TextBlock::rebuild()
{
    QTextDocument* shown = document();
    shown->clear();
    shown->setDefaultFont(m_look.font);
    setFont(m_look.font);
    QTextCursor cursor(shown);
    QTextBlockFormat lines;
    if (m_look.extraLineSpacing > 0)
        lines.setLineHeight(m_look.extraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(lines);
    QTextCharFormat plain;
    plain.setFont(m_look.font, QTextCharFormat::FontPropertiesAll);
    plain.setForeground(m_look.colour);
    cursor.setCharFormat(plain);
    // Line breaks become blocks of the same format, so every line gets the
    // same spacing.
    if (m_kind == Kind::answer)
        CitationText::insert(cursor, m_text, m_look.scale);
    else
        cursor.insertText(m_text, plain);

    m_measure.reset(shown->clone());
    m_measure->setTextWidth(-1);
    m_naturalWidth = int(std::ceil(m_measure->idealWidth()));
    updateGeometry();
}

int TextBlock::heightForWidth(int width) const
{
    m_measure->setTextWidth(std::max(width, 1));
    return int(std::ceil(m_measure->size().height()));
}

QSize TextBlock::sizeHint() const
{
    const int width = std::max(m_naturalWidth, 1);
    return QSize(width, heightForWidth(width));
}

QSize TextBlock::minimumSizeHint() const
{
    // Any width will do: the height follows it.
    return QSize(1, int(std::ceil(QFontMetricsF(m_look.font).height())));
}

void TextBlock::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace Zozodadi
