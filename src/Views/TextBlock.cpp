/*
 * Shows read-only text in a frameless QTextEdit with no scroll bars, whose height follows its
 * width. fill builds the text according to its kind: answers through CitationText, spoken text as
 * runs with cue formatting, and plain text as it is. A separate Measure keeps its own document,
 * filled the same way. heightForWidth and the size hints lay text out in that copy at any width
 * without touching the document on screen. Every change of text or look goes through rebuild,
 * which refills both documents and asks the layout to query the size again.
 */
#include "Views/TextBlock.h"

#include "Views/CitationText.h"
#include "Views/SpokenText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

namespace Zozodadi {

TextBlock::Measure::Measure(Kind kind, const QString& text, const Look& look)
    : m_document(std::make_unique<QTextDocument>())
{
    // Uses the same wrapping and zero margin that bare gives the shown document, so measured
    // heights match what is drawn.
    QTextOption wrapping = m_document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(wrapping);
    m_document->setDocumentMargin(0);
    fill(m_document.get(), kind, text, look);
    // The widest line with no width limit, rounded up; sizeHint uses it as its width.
    m_naturalWidth = int(std::ceil(m_document->idealWidth()));
}

TextBlock::Measure::~Measure() = default;
TextBlock::Measure::Measure(Measure&&) noexcept = default;
TextBlock::Measure& TextBlock::Measure::operator=(Measure&&) noexcept = default;

int TextBlock::Measure::heightForWidth(int width) const
{
    // Still lays out from a const method, because setTextWidth changes the document the pointer
    // owns, not the Measure itself. Widths of zero or below are clamped to 1.
    m_document->setTextWidth(std::max(width, 1));
    return int(std::ceil(m_document->size().height()));
}

int TextBlock::Measure::usedWidth(int width) const
{
    m_document->setTextWidth(std::max(width, 1));
    // Never more than the given width. At width 200 with a longest wrapped line of 150, the result
    // is 150.
    return std::min(width, int(std::ceil(m_document->idealWidth())));
}

TextBlock::TextBlock(Kind kind, QWidget* parent)
    : QTextEdit(parent)
    , m_kind(kind)
    , m_measure(kind, QString(), Look { font(), palette().color(QPalette::WindowText) })
{
    setReadOnly(true);
    bare(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes layouts ask heightForWidth instead of using a fixed height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSelectable(false);
    // The look starts from the widget's own font and text colour, so a block whose caller never
    // calls setLook still draws in the palette's colours.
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
    // With no background fill and a transparent Base colour, whatever lies behind the widget shows
    // through.
    edit->viewport()->setAutoFillBackground(false);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(colours);
    edit->document()->setDocumentMargin(0);
}

void TextBlock::setText(const QString& text)
{
    // The same text skips both the document rebuild and the relayout.
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void TextBlock::setLook(const Look& look)
{
    // There is no equality check here: every call rebuilds.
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

void TextBlock::fill(QTextDocument* document, Kind kind, const QString& text, const Look& look)
{
    // Clearing first lets fill be reused on a document that already holds text.
    document->clear();
    document->setDefaultFont(look.font);
    QTextCursor cursor(document);
    QTextBlockFormat lines;
    // Extra spacing is applied only when above zero; LineDistanceHeight adds it between lines.
    if (look.extraLineSpacing > 0)
        lines.setLineHeight(look.extraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(lines);
    QTextCharFormat plain;
    // FontPropertiesAll sets every font property, so nothing from an earlier format remains.
    plain.setFont(look.font, QTextCharFormat::FontPropertiesAll);
    plain.setForeground(look.colour);
    cursor.setCharFormat(plain);
    // Line breaks become blocks of the same format, so every line gets the
    // same spacing.
    switch (kind) {
    case Kind::answer:
        CitationText::insert(cursor, text, look.scale);
        break;
    case Kind::spoken: {
        const QTextCharFormat cue = SpokenText::cueFormat(look.scale);
        for (const SpokenText::Run& run : SpokenText::runs(text))
            cursor.insertText(run.text, run.cue ? cue : plain);
        break;
    }
    case Kind::plain:
        cursor.insertText(text, plain);
        break;
    }
}

void TextBlock::rebuild()
{
    // Refills the shown document, then rebuilds the measure. updateGeometry comes last so the
    // layout reads the new measure.
    setFont(m_look.font);
    fill(document(), m_kind, m_text, m_look);
    m_measure = Measure(m_kind, m_text, m_look);
    updateGeometry();
}

int TextBlock::heightForWidth(int width) const
{
    return m_measure.heightForWidth(width);
}

QSize TextBlock::sizeHint() const
{
    // At least 1, so empty text still has a width. The height is taken at that width.
    const int width = std::max(m_measure.naturalWidth(), 1);
    return QSize(width, heightForWidth(width));
}

// The minimum height is one line of the look's font.
QSize TextBlock::minimumSizeHint() const
{
    // Any width will do: the height follows it.
    return QSize(1, int(std::ceil(QFontMetricsF(m_look.font).height())));
}

void TextBlock::wheelEvent(QWheelEvent* event)
{
    // Ignored, so the wheel event passes on to the parent widget instead of being used by this
    // block.
    event->ignore();
}

} // namespace Zozodadi
