// What a text block shows and is measured by: the document written in the
// block's kind and look, restyled for a new scale, and its sizes at the
// widths asked.

#include "Views/Shared/CitationText.h"
#include "Views/Shared/LongParagraphs.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/SpokenText.h"
#include "Views/Shared/TextBlock.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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

} // namespace Zozodadi
