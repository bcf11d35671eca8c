#include "Views/Shared/TextBlock.h"

#include "Views/Shared/CitationText.h"
#include "Views/Shared/LongParagraphs.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/SpokenText.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Every line of a paragraph gets the same spacing.
QTextBlockFormat linesOf(const TextBlock::Look& look)
{
    QTextBlockFormat lines;
    if (look.extraLineSpacing > 0)
        lines.setLineHeight(look.extraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return lines;
}

// The format of the runs a kind sets apart from the plain text.
QTextCharFormat setApart(TextBlock::Kind kind, qreal scale)
{
    switch (kind) {
    case TextBlock::Kind::answer:
        return CitationText::markFormat(scale);
    case TextBlock::Kind::spoken:
        return SpokenText::cueFormat(scale);
    case TextBlock::Kind::plain:
        break;
    }
    return {};
}

// Where the character at `offset` stands in `block`: from its left edge to
// the next one's on its line, in the block's coordinates.
QRect characterBox(const TextBlock& block, int offset)
{
    QTextDocument* document = block.document();
    QTextCursor at(document);
    at.setPosition(std::clamp(offset, 0, document->characterCount() - 1));
    const QRect caret = block.cursorRect(at);
    const QTextBlock paragraph = at.block();
    const QTextLine line = paragraph.layout()->lineForTextPosition(at.position() - paragraph.position());
    if (!line.isValid())
        return caret;
    const int inParagraph = at.position() - paragraph.position();
    const qreal next = line.cursorToX(std::min(inParagraph + 1, line.textStart() + line.textLength()));
    const qreal here = line.cursorToX(inParagraph);
    return QRect(caret.x(), caret.y(), std::max(1, int(std::lround(next - here))), caret.height());
}

// What assistive tools are told of a block: the same as of a read-only text
// editor, its text, selection and characters' places.
class TextBlockAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextBlockAccessible(TextBlock* block)
        : QAccessibleWidget(block, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = block()->isSelectable();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return block()->document()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = block()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return block()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = block()->textCursor();
        cursor.clearSelection();
        block()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0 || !block()->isSelectable())
            return;
        QTextCursor cursor(block()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        block()->setTextCursor(cursor);
    }

    int cursorPosition() const override { return block()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor(block()->document());
        cursor.setPosition(clamped(position));
        block()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = block()->document()->toPlainText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return block()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override
    {
        const QRect box = characterBox(*block(), offset);
        return QRect(block()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return block()->document()->documentLayout()->hitTest(block()->mapFromGlobal(point), Qt::ExactHit);
    }

    // The list holding the block does the scrolling.
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    TextBlock* block() const { return static_cast<TextBlock*>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* textBlockAccessible(const QString&, QObject* object)
{
    if (auto* block = qobject_cast<TextBlock*>(object))
        return new TextBlockAccessible(block);
    return nullptr;
}

// The moves of the selection's end the keyboard makes, each with the key
// that extends the selection and the one that only moves.
struct KeyMove {
    QKeySequence::StandardKey extend;
    QKeySequence::StandardKey move;
    QTextCursor::MoveOperation operation;
};

constexpr std::array keyMoves {
    KeyMove { QKeySequence::SelectNextChar, QKeySequence::MoveToNextChar, QTextCursor::NextCharacter },
    KeyMove { QKeySequence::SelectPreviousChar, QKeySequence::MoveToPreviousChar, QTextCursor::PreviousCharacter },
    KeyMove { QKeySequence::SelectNextWord, QKeySequence::MoveToNextWord, QTextCursor::NextWord },
    KeyMove { QKeySequence::SelectPreviousWord, QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord },
    KeyMove { QKeySequence::SelectNextLine, QKeySequence::MoveToNextLine, QTextCursor::Down },
    KeyMove { QKeySequence::SelectPreviousLine, QKeySequence::MoveToPreviousLine, QTextCursor::Up },
    KeyMove { QKeySequence::SelectStartOfLine, QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine },
    KeyMove { QKeySequence::SelectEndOfLine, QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine },
    KeyMove { QKeySequence::SelectStartOfBlock, QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock },
    KeyMove { QKeySequence::SelectEndOfBlock, QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock },
    KeyMove { QKeySequence::SelectStartOfDocument, QKeySequence::MoveToStartOfDocument, QTextCursor::Start },
    KeyMove { QKeySequence::SelectEndOfDocument, QKeySequence::MoveToEndOfDocument, QTextCursor::End },
};

} // namespace

TextBlock::Measure::Measure(Kind kind, const QString& text, const Look& look)
    : m_kind(kind)
    , m_look(look)
    , m_document(std::make_unique<QTextDocument>())
    , m_layout(new ParagraphLayout(m_document.get()))
{
    QTextOption wrapping = m_document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(wrapping);
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    m_styled = fill(m_document.get(), kind, text, look);
}

TextBlock::Measure::~Measure()
{
    // A long text's document takes a while to take apart, and goes in the
    // turn that replaced it (a new scale, a new text): it goes on a later
    // one, laying out nothing meanwhile. Not with deleteLater() alone: the
    // events posted by that turn (the layouts, the frame at the new scale)
    // are all handled in the next pass, and taking the document apart there
    // would hold that first frame back; a timer brings it to a pass of its
    // own.
    if (m_document && m_document->characterCount() > ParagraphLayout::wholeAtOnce) {
        m_layout->setRefining(false);
        QTextDocument* document = m_document.release();
        QTimer::singleShot(1, document, &QObject::deleteLater);
    }
}

TextBlock::Measure::Measure(Measure&&) noexcept = default;
TextBlock::Measure& TextBlock::Measure::operator=(Measure&&) noexcept = default;

int TextBlock::Measure::naturalWidth() const
{
    if (m_naturalWidth < 0) {
        const AtWidth unbroken = at(-1, true);
        m_naturalWidth = unbroken.used;
        m_unbrokenHeight = unbroken.height;
    }
    return m_naturalWidth;
}

bool TextBlock::Measure::restyle(const Look& look)
{
    if (look.colour != m_look.colour)
        return false;
    if (look == m_look)
        return true;
    // The plain runs take their face from the document's; the runs set
    // apart and the paragraphs' spacing are set again, in one change, so
    // the text is laid out again once.
    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.setBlockFormat(linesOf(look));
    const QTextCharFormat apart = setApart(m_kind, look.scale);
    for (const CitationText::Span& span : std::as_const(m_styled)) {
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(apart);
    }
    cursor.endEditBlock();
    m_document->setDefaultFont(look.font);
    m_look = look;
    m_naturalWidth = -1;
    m_unbrokenHeight = -1;
    m_widths = {};
    m_probe.reset();
    return true;
}

int TextBlock::Measure::layouts() const
{
    return m_layout->paragraphsLaidOut();
}

TextBlock::Measure::AtWidth TextBlock::Measure::at(int width, bool wholly) const
{
    width = width < 0 ? -1 : std::max(width, 1);
    // At its natural width or wider no line of the text breaks: it stands as
    // it does unbroken, which a layout's size hint has just measured, and a
    // list or a row offering it room enough need not lay it out again.
    if (width >= 0 && m_naturalWidth >= 0 && width >= m_naturalWidth)
        return { width, m_unbrokenHeight, m_naturalWidth };
    const auto known = std::find_if(
        m_widths.begin(), m_widths.end(), [width](const AtWidth& sizes) { return sizes.width == width; });
    if (known != m_widths.end()) {
        std::rotate(m_widths.begin(), known, known + 1);
        return m_widths.front();
    }
    // A block lays the document out at its own width, and keeps it there:
    // a size asked at another width (a list's size hint, a scroll area
    // trying its width without the scroll bar, a list placing its rows
    // before it resizes them) would otherwise throw away every line laid
    // out for the block, to be laid out again when it is next drawn or
    // resized. A short text is measured there on a copy of its own; a long
    // one would take long to lay out anywhere, and its height there is
    // estimated instead, unless it must be laid out whole, when it is taken
    // there and the width given back.
    const qreal shown = m_document->textWidth();
    const bool elsewhere = m_shown && shown != width;
    const bool isShort = m_document->characterCount() <= ParagraphLayout::wholeAtOnce;
    if (elsewhere && !wholly && !isShort)
        return { width, int(std::ceil(m_layout->estimatedHeight(width))), width };
    ParagraphLayout* layout = elsewhere && isShort ? probe() : m_layout;
    layout->document()->setTextWidth(width);
    AtWidth sizes { width, 0, 0 };
    sizes.height = int(std::ceil(layout->documentSize().height()));
    if (wholly || layout->isExact()) {
        const int ideal = int(std::ceil(layout->idealWidth()));
        sizes.used = width < 0 ? ideal : std::min(width, ideal);
        sizes.height = int(std::ceil(layout->documentSize().height()));
    }
    if (layout->isExact()) {
        std::rotate(m_widths.begin(), m_widths.end() - 1, m_widths.end());
        m_widths.front() = sizes;
    }
    if (layout == m_layout && elsewhere)
        m_document->setTextWidth(shown);
    return sizes;
}

ParagraphLayout* TextBlock::Measure::probe() const
{
    if (!m_probe) {
        m_probe.reset(m_document->clone());
        m_probe->setDefaultFont(m_document->defaultFont());
        m_probe->setDefaultTextOption(m_document->defaultTextOption());
        m_probe->setDocumentMargin(m_document->documentMargin());
        m_probe->setUndoRedoEnabled(false);
        new ParagraphLayout(m_probe.get());
    }
    return static_cast<ParagraphLayout*>(m_probe->documentLayout());
}

int TextBlock::Measure::heightForWidth(int width) const
{
    return at(std::max(width, 1), false).height;
}

int TextBlock::Measure::usedWidth(int width) const
{
    return at(std::max(width, 1), true).used;
}

TextBlock::TextBlock(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(textBlockAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // No menu of its own (a standard one would speak English); copying works
    // by keyboard.
    setContextMenuPolicy(Qt::NoContextMenu);
    setSelectable(false);
    m_look.font = font();
    m_look.colour = palette().color(QPalette::WindowText);
    rebuild();
}

TextBlock::~TextBlock()
{
    release();
}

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

QTextDocument* TextBlock::document() const
{
    return m_measure->m_document.get();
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
    if (look == m_look)
        return;
    // A text the block wrote itself and shares with no one is restyled
    // where it stands, as a rescale asks of every block at once.
    if (m_own && m_own == m_measure && m_own.use_count() == 2 && m_own->restyle(look)) {
        takeLook(look);
        return;
    }
    m_look = look;
    rebuild();
}

void TextBlock::setContent(const QString& text, const Look& look, std::shared_ptr<const Measure> measure)
{
    if (text == m_text && look == m_look && (!measure || measure == m_measure))
        return;
    if (text == m_text && measure && measure == m_measure) {
        takeLook(look);
        return;
    }
    m_text = text;
    m_look = look;
    rebuild(std::move(measure));
}

void TextBlock::setContent(
    const QString& text, const Look& look, std::shared_ptr<const Measure> measure, const QRect& geometry)
{
    if (text == m_text && measure && measure == m_measure && look != m_look) {
        // The face first, and the document at the width the block takes:
        // laid out at the old width in the new look, it would be laid out
        // again at the new one.
        takeLook(look);
        m_measure->m_document->setTextWidth(geometry.width());
        setGeometry(geometry);
        return;
    }
    const bool kept = text == m_text && look == m_look && (!measure || measure == m_measure);
    // The text shown leaves before the block takes its new size: resized
    // with it, it would be laid out there for nothing.
    if (geometry != this->geometry() && !kept)
        release();
    setGeometry(geometry);
    setContent(text, look, std::move(measure));
}

void TextBlock::takeLook(const Look& look)
{
    // The document shown was restyled in this look: the block keeps it.
    m_look = look;
    setFont(m_look.font);
    updateGeometry();
    update();
}

void TextBlock::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // A click lets the keyboard select and copy; Tab does not stop at
    // every message of a long list.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    if (!selectable && m_cursor.hasSelection()) {
        QTextCursor none = m_cursor;
        none.clearSelection();
        setTextCursor(none);
    }
}

void TextBlock::setTextCursor(const QTextCursor& cursor)
{
    if (cursor.document() != document())
        return;
    const bool moved = cursor.position() != m_cursor.position() || cursor.anchor() != m_cursor.anchor();
    const bool seen = cursor.hasSelection() || m_cursor.hasSelection();
    m_cursor = cursor;
    if (!moved)
        return;
    if (seen)
        update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, m_cursor.selectionStart(), m_cursor.selectionEnd());
        selected.setCursorPosition(m_cursor.position());
        QAccessible::updateAccessibility(&selected);
    }
}

QRect TextBlock::cursorRect(const QTextCursor& cursor) const
{
    const QTextBlock paragraph = cursor.block();
    if (!paragraph.isValid())
        return {};
    // Laid out if it is not yet, and placed.
    const QRectF box = m_measure->m_layout->blockBoundingRect(paragraph);
    const QTextLayout* layout = paragraph.layout();
    const int inParagraph = cursor.position() - paragraph.position();
    const QTextLine line = layout->lineForTextPosition(inParagraph);
    if (!line.isValid())
        return QRectF(box.topLeft(), QSizeF(1, QFontMetricsF(m_look.font).height())).toAlignedRect();
    const QPointF origin = layout->position();
    return QRectF(origin.x() + line.cursorToX(inParagraph), origin.y() + line.y(), 1, line.height()).toAlignedRect();
}

int TextBlock::positionAt(const QPointF& point) const
{
    const int position = m_measure->m_layout->hitTest(point, Qt::FuzzyHit);
    return position < 0 ? 0 : position;
}

QList<CitationText::Span> TextBlock::fill(QTextDocument* document, Kind kind, const QString& text, const Look& look)
{
    document->clear();
    // The plain runs take the document's face, so a new scale sets it once
    // for all of them (Measure::restyle()).
    document->setDefaultFont(look.font);
    QTextCursor cursor(document);
    // One change for the whole text: the document is laid out once at its
    // end, not after every run.
    cursor.beginEditBlock();
    cursor.setBlockFormat(linesOf(look));
    QTextCharFormat plain;
    plain.setForeground(look.colour);
    cursor.setCharFormat(plain);
    QList<CitationText::Span> apart;
    // Line breaks become blocks of the same format, so every line gets the
    // same spacing.
    switch (kind) {
    case Kind::answer:
        apart = CitationText::insert(cursor, text, look.scale);
        break;
    case Kind::spoken: {
        const QTextCharFormat cue = setApart(kind, look.scale);
        for (const SpokenText::Run& run : SpokenText::runs(text)) {
            if (run.cue)
                apart.append({ cursor.position(), int(run.text.size()) });
            cursor.insertText(run.text, run.cue ? cue : plain);
        }
        break;
    }
    case Kind::plain:
        cursor.insertText(text, plain);
        break;
    }
    // A paragraph too long to lay out in one turn is written in pieces; the
    // runs set apart move with the breaks between them.
    const QList<int> breaks = LongParagraphs::cut(cursor);
    for (CitationText::Span& span : apart) {
        const int end = LongParagraphs::moved(breaks, span.position + span.length - 1) + 1;
        span.position = LongParagraphs::moved(breaks, span.position);
        span.length = end - span.position;
    }
    cursor.endEditBlock();
    return apart;
}

void TextBlock::rebuild(std::shared_ptr<const Measure> measure)
{
    setFont(m_look.font);
    m_own = measure ? nullptr : std::make_shared<Measure>(m_kind, m_text, m_look);
    adopt(measure ? std::move(measure) : m_own);
    updateGeometry();
    update();
}

void TextBlock::release()
{
    if (m_measure && m_following) {
        m_measure->m_shown = false;
        m_measure->m_layout->setRefining(false);
        QObject::disconnect(m_sizeWatch);
        QObject::disconnect(m_drawWatch);
    }
    m_following = false;
}

void TextBlock::adopt(std::shared_ptr<const Measure> measure)
{
    release();
    // The block shows the document it is measured by, so the text is laid
    // out once for both; a paragraph laid out later, or a height that
    // settles, changes the block's height. A block that has its size shows
    // the text at its width from the start, and one that has none lays
    // nothing out for it: at a width it is never shown at (a block that
    // never shows, such as the content of a closed disclosure) it would be
    // laid out for nothing.
    m_measure = std::move(measure);
    m_following = true;
    if (m_sized)
        showAtWidth();
    m_measure->m_shown = m_sized;
    m_measure->m_layout->setRefining(true);
    m_sizeWatch = connect(m_measure->m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { updateGeometry(); });
    m_drawWatch = connect(m_measure->m_layout, &QAbstractTextDocumentLayout::update, this, [this] { update(); });
    // A selection belongs to the text it was made in.
    m_cursor = QTextCursor(m_measure->m_document.get());
    m_dragging = false;
}

void TextBlock::showAtWidth()
{
    if (m_measure->m_document->textWidth() != width())
        m_measure->m_document->setTextWidth(width());
}

void TextBlock::resizeEvent(QResizeEvent* event)
{
    // Given its size, the block keeps its document at its width from now
    // on; until then a size asked at some width may leave it there.
    m_sized = true;
    if (m_following) {
        showAtWidth();
        m_measure->m_shown = true;
        // The text's height at the new width counts as read: the list that
        // sized the block is told only a later change of it.
        m_measure->m_layout->documentSize();
    }
    QWidget::resizeEvent(event);
}

void TextBlock::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = event->rect();
    if (m_cursor.hasSelection()) {
        // The selection of a block that has lost the keyboard stays, dimmed.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_measure->m_layout->draw(&painter, context);
}

void TextBlock::mousePressEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int position = positionAt(event->position());
    QTextCursor cursor = m_cursor;
    const bool third = event->timestamp() - m_doubleClickAt
            < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        && (event->position() - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    if (third) {
        m_unit = Unit::paragraph;
        cursor.setPosition(position);
        LongParagraphs::selectParagraph(cursor);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        m_unit = Unit::character;
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    } else {
        m_unit = Unit::character;
        cursor.setPosition(position);
    }
    m_pressed = cursor;
    m_dragging = true;
    setTextCursor(cursor);
}

void TextBlock::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    m_unit = Unit::word;
    m_pressed = cursor;
    m_dragging = true;
    m_doubleClickAt = event->timestamp();
    m_doubleClickPoint = event->position();
    setTextCursor(cursor);
}

void TextBlock::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    dragTo(positionAt(event->position()));
}

void TextBlock::dragTo(int position)
{
    if (m_unit == Unit::character) {
        QTextCursor cursor = m_cursor;
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return;
    }
    // Whole words or paragraphs, from the one pressed to the one reached.
    QTextCursor reached(document());
    reached.setPosition(position);
    if (m_unit == Unit::word) {
        reached.select(QTextCursor::WordUnderCursor);
    } else {
        LongParagraphs::selectParagraph(reached);
    }
    QTextCursor cursor(document());
    if (position < m_pressed.selectionStart()) {
        cursor.setPosition(m_pressed.selectionEnd());
        cursor.setPosition(std::min(position, reached.selectionStart()), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(m_pressed.selectionStart());
        cursor.setPosition(std::max({ position, reached.selectionEnd(), m_pressed.selectionEnd() }),
            QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

void TextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    // What is selected is also the desktop's selection, where it has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(LongParagraphs::selected(m_cursor), QClipboard::Selection);
}

void TextBlock::keyPressEvent(QKeyEvent* event)
{
    if (m_selectable) {
        if (event == QKeySequence::Copy) {
            if (m_cursor.hasSelection())
                QGuiApplication::clipboard()->setText(LongParagraphs::selected(m_cursor));
            return;
        }
        if (event == QKeySequence::SelectAll) {
            QTextCursor all(document());
            all.select(QTextCursor::Document);
            setTextCursor(all);
            return;
        }
        for (const KeyMove& move : keyMoves) {
            const bool extends = event->matches(move.extend);
            if (!extends && !event->matches(move.move))
                continue;
            QTextCursor cursor = m_cursor;
            cursor.movePosition(move.operation, extends ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            return;
        }
    }
    event->ignore();
}

void TextBlock::focusInEvent(QFocusEvent* event)
{
    if (m_cursor.hasSelection())
        update();
    QWidget::focusInEvent(event);
}

void TextBlock::focusOutEvent(QFocusEvent* event)
{
    if (m_cursor.hasSelection())
        update();
    QWidget::focusOutEvent(event);
}

int TextBlock::heightForWidth(int width) const
{
    return m_measure->heightForWidth(width);
}

QSize TextBlock::sizeHint() const
{
    const int width = std::max(m_measure->naturalWidth(), 1);
    return QSize(width, heightForWidth(width));
}

QSize TextBlock::minimumSizeHint() const
{
    // Any width will do: the height follows it.
    return QSize(1, int(std::ceil(QFontMetricsF(m_look.font).height())));
}

} // namespace Zozodadi
