#include "Views/Shared/ParagraphLayout.h"

#include "Views/Shared/LongParagraphs.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Heights are kept in 64ths of a pixel and cut there line by line, as the
// standard layout does, so that the paragraphs stack to its figure.
qint64 fixed(qreal pixels)
{
    return qint64(pixels * 64);
}

qreal pixels(qint64 fixed)
{
    return qreal(fixed) / 64;
}

// How many characters of the face's average width a line of `width` holds.
qreal fits(const QFont& font, qreal width)
{
    return width / std::max(1.0, QFontMetricsF(font).averageCharWidth());
}

// A line without a page width is as long as its text.
constexpr qreal unbounded = 1e7;

// The time a turn of the event loop spends refining.
constexpr qint64 refineBudgetNs = 4'000'000;

bool sameOption(const QTextOption& a, const QTextOption& b)
{
    return a.wrapMode() == b.wrapMode() && a.alignment() == b.alignment() && a.flags() == b.flags()
        && a.textDirection() == b.textDirection() && a.useDesignMetrics() == b.useDesignMetrics()
        && a.tabStopDistance() == b.tabStopDistance() && a.tabs() == b.tabs();
}

// A paragraph set right to left reads its leading edge on the right.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (direction == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        const Qt::Alignment horizontal = alignment & Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;
        alignment = (alignment & ~(Qt::AlignLeft | Qt::AlignRight)) | horizontal;
    }
    return alignment;
}

} // namespace

ParagraphLayout::ParagraphLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
{
    document->setDocumentLayout(this);
}

ParagraphLayout::~ParagraphLayout() = default;

void ParagraphLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // A new width, font or option lays out the whole document again with
    // nothing removed; anything else changed the text or its formats. A
    // text edit sets its width again at every resize, also the width it
    // has: that changes nothing, and nothing is drawn again.
    const QTextDocument* doc = document();
    const bool relayoutOnly = from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount()
        && qsizetype(m_paragraphs.size()) == doc->blockCount();
    if (!relayoutOnly)
        m_contentDirty = true;
    if (sync())
        Q_EMIT update(QRectF(0, 0, unbounded, unbounded));
}

bool ParagraphLayout::sync() const
{
    const QTextDocument* doc = document();
    const qreal width = doc->pageSize().width();
    const QFont font = doc->defaultFont();
    const QTextOption option = doc->defaultTextOption();
    if (!m_contentDirty && width == m_width && font == m_font && sameOption(option, m_option))
        return false;

    // The lines a paragraph took are kept past a new width or face, and a
    // change of formats alone (a text restyled for a new scale), as the
    // estimate of the lines it takes now: a text set again at another width
    // or size breaks its lines much as before, and an estimate from its
    // length alone misplaces the paragraphs deep in a long text by enough
    // that those first laid out where a reader stands are the wrong ones.
    if (m_exactCount > 0 && m_width > 0)
        m_fitsBefore = fits(m_font, m_width);
    const bool sameBlocks = qsizetype(m_paragraphs.size()) == doc->blockCount();
    if (m_contentDirty || !sameBlocks) {
        std::vector<Paragraph> before;
        before.swap(m_paragraphs);
        m_paragraphs.assign(size_t(doc->blockCount()), Paragraph {});
        qsizetype i = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i) {
            Paragraph& paragraph = m_paragraphs[size_t(i)];
            paragraph.length = block.length() - 1;
            if (sameBlocks && before[size_t(i)].length == paragraph.length)
                paragraph.linesBefore = before[size_t(i)].exact ? before[size_t(i)].lines : before[size_t(i)].linesBefore;
        }
    } else {
        qsizetype i = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i) {
            Paragraph& paragraph = m_paragraphs[size_t(i)];
            // Lines laid out at another width would mislead a cursor
            // moving through them.
            if (paragraph.exact) {
                block.layout()->clearLayout();
                paragraph.linesBefore = paragraph.lines;
            }
            paragraph.exact = false;
        }
    }
    m_contentDirty = false;
    m_width = width;
    m_font = font;
    m_option = option;
    m_exactHeight = m_exactLines = m_exactChars = m_wrappedLines = 0;
    m_exactCount = 0;
    m_stackDirty = true;
    return true;
}

void ParagraphLayout::layOutParagraph(const QTextBlock& block, Paragraph& paragraph) const
{
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = LongParagraphs::direction(block);
    QTextOption option = m_option;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    const Qt::Alignment alignment
        = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : m_option.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || m_width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    // A paragraph on screen is drawn again at every change of what stands
    // around it: its glyphs are kept rather than shaped anew each time.
    layout->setCacheEnabled(true);

    const qreal width = m_width < 0 ? unbounded : m_width;
    qint64 y = 0;
    int lines = 0;
    qreal natural = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
        const qint64 lineHeight = fixed(format.lineHeight(raw, 1));
        qint64 adjustment = 0;
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max(line.leading(), qreal(0))) - lineHeight * 4 / 5;
        else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        line.setPosition(QPointF(0, pixels(y - adjustment)));
        y += lineHeight;
        natural = std::max(natural, line.naturalTextWidth());
        ++lines;
    }
    layout->endLayout();

    paragraph.exact = true;
    paragraph.height = y;
    paragraph.lines = lines;
    paragraph.natural = natural;
    m_exactHeight += y;
    m_exactLines += lines;
    if (paragraph.length > 0) {
        m_exactChars += paragraph.length;
        m_wrappedLines += lines;
    }
    m_stackDirty = true;
    ++m_exactCount;
    ++m_laidOut;
}

qint64 ParagraphLayout::lineStep() const
{
    // A line as tall as those laid out so far; before any, as the face says.
    if (m_exactLines > 0)
        return m_exactHeight / m_exactLines;
    const QFontMetricsF metrics(m_font);
    const QTextBlockFormat format = document()->begin().blockFormat();
    return fixed(format.lineHeight(std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()), 1));
}

qreal ParagraphLayout::charactersPerLine(qreal width) const
{
    // As full as the lines laid out so far, in proportion to the width;
    // before any, as the face says.
    if (m_wrappedLines > 0 && m_width > 0)
        return std::max(1.0, qreal(m_exactChars) / qreal(m_wrappedLines) * width / m_width);
    return std::max(1.0, width / std::max(1.0, QFontMetricsF(m_font).averageCharWidth()));
}

void ParagraphLayout::estimate() const
{
    const qint64 step = lineStep();
    const qreal perLine = charactersPerLine(m_width);
    const qreal fitsNow = m_width > 0 ? fits(m_font, m_width) : 0;
    for (Paragraph& paragraph : m_paragraphs) {
        if (paragraph.exact)
            continue;
        qint64 lines = paragraph.length == 0 || m_width < 0
            ? 1
            : std::max<qint64>(1, qint64(std::ceil(paragraph.length / perLine)));
        if (paragraph.linesBefore > 0 && m_fitsBefore > 0 && fitsNow > 0 && m_width >= 0)
            lines = std::max<qint64>(1, qRound64(paragraph.linesBefore * m_fitsBefore / fitsNow));
        paragraph.height = lines * step;
    }
}

void ParagraphLayout::restack() const
{
    sync();
    if (!m_stackDirty)
        return;
    // A short text is laid out whole when first measured or drawn at a
    // width, not before: a width only passed through costs nothing.
    if (document()->characterCount() <= wholeAtOnce) {
        qsizetype i = 0;
        for (QTextBlock block = document()->begin(); block.isValid() && i < qsizetype(m_paragraphs.size());
             block = block.next(), ++i) {
            if (!m_paragraphs[size_t(i)].exact)
                layOutParagraph(block, m_paragraphs[size_t(i)]);
        }
    }
    estimate();
    m_tops.resize(m_paragraphs.size() + 1);
    qint64 y = 0;
    qsizetype i = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && i < qsizetype(m_paragraphs.size());
         block = block.next(), ++i) {
        m_tops[size_t(i)] = y;
        const Paragraph& paragraph = m_paragraphs[size_t(i)];
        if (paragraph.exact)
            block.layout()->setPosition(QPointF(0, pixels(y)));
        y += paragraph.height;
    }
    m_tops.back() = y;
    m_stackDirty = false;
}

qint64 ParagraphLayout::total() const
{
    restack();
    return m_tops.empty() ? 0 : m_tops.back();
}

qsizetype ParagraphLayout::paragraphAt(qreal y) const
{
    restack();
    if (m_paragraphs.empty())
        return -1;
    const auto last = m_tops.begin() + qsizetype(m_paragraphs.size());
    const auto after = std::upper_bound(m_tops.begin(), last, fixed(y));
    return std::clamp<qsizetype>(after - m_tops.begin() - 1, 0, qsizetype(m_paragraphs.size()) - 1);
}

void ParagraphLayout::layOut(qreal top, qreal bottom) const
{
    // Laying a paragraph out corrects the estimate of those not laid out,
    // above too: what stands in the range is looked at again until it
    // holds still.
    for (int round = 0; round < 16; ++round) {
        const qsizetype first = paragraphAt(top);
        if (first < 0)
            return;
        bool laidOut = false;
        qint64 y = m_tops[size_t(first)];
        qsizetype i = first;
        for (QTextBlock block = document()->findBlockByNumber(int(first));
             block.isValid() && i < qsizetype(m_paragraphs.size()) && (i == first || y < fixed(bottom));
             block = block.next(), ++i) {
            Paragraph& paragraph = m_paragraphs[size_t(i)];
            if (!paragraph.exact) {
                layOutParagraph(block, paragraph);
                laidOut = true;
            }
            y += paragraph.height;
        }
        if (!laidOut)
            return;
    }
}

bool ParagraphLayout::isExact() const
{
    sync();
    return m_exactCount == qsizetype(m_paragraphs.size());
}

qreal ParagraphLayout::estimatedHeight(qreal width) const
{
    sync();
    if (width == m_width)
        return documentSize().height();
    const qint64 step = lineStep();
    const qreal perLine = charactersPerLine(width);
    qint64 height = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        const qint64 lines = paragraph.length == 0 || width < 0
            ? 1
            : std::max<qint64>(1, qint64(std::ceil(paragraph.length / perLine)));
        height += lines * step;
    }
    return pixels(height);
}

qreal ParagraphLayout::idealWidth() const
{
    sync();
    qreal widest = 0;
    qsizetype i = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && i < qsizetype(m_paragraphs.size());
         block = block.next(), ++i) {
        Paragraph& paragraph = m_paragraphs[size_t(i)];
        if (!paragraph.exact)
            layOutParagraph(block, paragraph);
        widest = std::max(widest, paragraph.natural);
    }
    return widest;
}

QSizeF ParagraphLayout::documentSize() const
{
    if (m_held)
        return QSizeF(std::max<qreal>(m_width, 0), 0);
    m_read = total();
    const qreal height = pixels(m_read);
    if (m_width >= 0)
        return QSizeF(m_width, height);
    qreal widest = 0;
    for (const Paragraph& paragraph : m_paragraphs)
        widest = std::max(widest, paragraph.natural);
    return QSizeF(widest, height);
}

QRectF ParagraphLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF ParagraphLayout::blockBoundingRect(const QTextBlock& block) const
{
    sync();
    const int number = block.blockNumber();
    if (number < 0 || number >= qsizetype(m_paragraphs.size()))
        return {};
    Paragraph& paragraph = m_paragraphs[size_t(number)];
    if (m_held && (!paragraph.exact || m_stackDirty))
        return QRectF(0, 0, std::max<qreal>(m_width, 0), 0);
    if (!paragraph.exact)
        layOutParagraph(block, paragraph);
    restack();
    return QRectF(0, pixels(m_tops[size_t(number)]), m_width < 0 ? paragraph.natural : m_width,
        pixels(paragraph.height));
}

int ParagraphLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    layOut(point.y(), point.y() + 1);
    const qsizetype at = paragraphAt(point.y());
    if (at < 0)
        return -1;
    const QTextBlock block = document()->findBlockByNumber(int(at));
    const QTextLayout* layout = block.layout();
    const QPointF local = point - QPointF(0, pixels(m_tops[size_t(at)]));
    const int count = layout->lineCount();
    if (count == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        const bool lastLine = i == count - 1;
        if (local.y() >= line.y() + line.height() && !lastLine)
            continue;
        if (accuracy == Qt::ExactHit
            && (local.y() < line.y() || local.y() >= line.y() + line.height() || local.x() < line.x()
                || local.x() > line.x() + line.naturalTextWidth()))
            return -1;
        return block.position() + line.xToCursor(local.x());
    }
    return -1;
}

QRectF ParagraphLayout::drawnArea(const QPainter& painter, const PaintContext& context) const
{
    // Without a clip of the context's or the painter's own, what the device
    // shows: a paint that names no area never lays the whole text out.
    if (context.clip.isValid())
        return context.clip;
    if (painter.hasClipping())
        return painter.clipBoundingRect();
    if (const QPaintDevice* device = painter.device())
        return painter.deviceTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    return QRectF(0, 0, unbounded, pixels(total()));
}

void ParagraphLayout::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF clip = drawnArea(*painter, context);
    layOut(clip.top(), clip.bottom());
    // What is on screen comes first; the rest from the next turns on, and
    // a height changed by what was laid out here is told then.
    if (m_refining && !m_refine.isActive() && (!isExact() || total() != m_read))
        m_refine.start(0, this);
    const qsizetype first = paragraphAt(clip.top());
    if (first < 0)
        return;
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    qsizetype i = first;
    for (QTextBlock block = document()->findBlockByNumber(int(first));
         block.isValid() && i < qsizetype(m_paragraphs.size()) && pixels(m_tops[size_t(i)]) < clip.bottom();
         block = block.next(), ++i) {
        if (!m_paragraphs[size_t(i)].exact)
            continue;
        QTextLayout* layout = block.layout();
        const int position = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int start = selection.cursor.selectionStart() - position;
            const int end = selection.cursor.selectionEnd() - position;
            if (start < length && end > 0 && end > start)
                selections.append({ start, end - start, selection.format });
        }
        layout->draw(painter, QPointF(), selections, context.clip);
        if (context.cursorPosition >= position && context.cursorPosition < position + length)
            layout->drawCursor(painter, QPointF(), context.cursorPosition - position, cursorWidth);
    }
    painter->restore();
}

void ParagraphLayout::setRefining(bool refining)
{
    m_refining = refining;
    if (!refining)
        m_refine.stop();
}

void ParagraphLayout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_refine.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    refineStep();
}

void ParagraphLayout::refineStep()
{
    QElapsedTimer clock;
    clock.start();
    qint64 changedFrom = -1;
    bool left = false;
    qsizetype i = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && i < qsizetype(m_paragraphs.size());
         block = block.next(), ++i) {
        Paragraph& paragraph = m_paragraphs[size_t(i)];
        if (paragraph.exact)
            continue;
        if (clock.nsecsElapsed() >= refineBudgetNs) {
            left = true;
            break;
        }
        if (changedFrom < 0)
            changedFrom = m_tops[size_t(i)];
        layOutParagraph(block, paragraph);
    }
    if (!left)
        m_refine.stop();
    if (changedFrom >= 0)
        Q_EMIT update(QRectF(0, pixels(changedFrom), unbounded, unbounded));
    if (total() != m_read)
        Q_EMIT documentSizeChanged(documentSize());
}

} // namespace Zozodadi
