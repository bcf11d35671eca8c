/*
 * Measures and lays out a message row without a widget. The look helpers give each text its font,
 * colour and line spacing at a scale. Measure gathers the measured texts, the retry button's size
 * and the chips' sizes while unloaded. layoutOf turns a measure plus the chips' current sizes into
 * rectangles at a width: an answer is a column with its chips flowed under it, and a question is a
 * bubble on the trailing side with its failure line and button under it. A measure at a new scale
 * can take the texts of the old one and restyle them, and any text that cannot be restyled is
 * measured anew.
 */
#include "Views/Chat/MessageRowLayout.h"

#include "Look/Theme.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Shared/FlowLayout.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

using namespace MessageRowLook;

namespace {

// Design units.
constexpr qreal leadingRoom = 80;
constexpr qreal bubbleRadius = 14;
constexpr qreal bubbleTailRadius = 4;
constexpr qreal bubblePaddingX = 14;
constexpr qreal bubblePaddingY = 10;
constexpr qreal questionSpacing = 6;
constexpr qreal failureSpacing = 10;
constexpr qreal failureTextSize = 12;
constexpr qreal answerTextSize = 13.5;
constexpr qreal answerLineSpacing = 4;
constexpr qreal answerSpacing = 10;
constexpr qreal chipSpacing = 6;

// The key cap of "Tentar de novo", as its button style sizes it.
QSize retrySize(qreal s)
{
    // Label advance plus padding on both sides, rounded up so the cap is never clipped; the height
    // is found the same way.
    const QFontMetricsF label(ReporterButtonStyle::labelFont(s));
    return QSize(int(std::ceil(label.horizontalAdvance(retryText) + 2 * ReporterButtonStyle::paddingX * s)),
        int(std::ceil(label.height() + 2 * ReporterButtonStyle::paddingY * s)));
}

} // namespace

namespace MessageRowLook {

TextBlock::Kind kindOf(const Message& message)
{
    return message.role == MessageRole::assistant ? TextBlock::Kind::answer : TextBlock::Kind::plain;
}

TextBlock::Look textLook(const Message& message, qreal s)
{
    if (message.role == MessageRole::assistant)
        return { Theme::text(answerTextSize * s), Theme::ink, answerLineSpacing * s, s };
    return { Theme::text(bodyTextSize * s), Theme::ink, 0, s };
}

TextBlock::Look failureLook(qreal s)
{
    return { Theme::text(failureTextSize * s), Theme::failure, 0, s };
}

QPainterPath bubblePath(const QRectF& r, qreal s)
{
    // A rounded rectangle whose bottom right corner, the bubble's tail, is
    // tighter than the others.
    const qreal radius = bubbleRadius * s;
    const qreal tail = bubbleTailRadius * s;
    QPainterPath path;
    path.moveTo(r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    // Each arc sweeps -90 degrees, clockwise on screen, so the path runs clockwise from the end of
    // the top-left corner. At scale 1 the 14-unit corners use a 28-pixel box and the tail an
    // 8-pixel one.
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom() - tail);
    path.arcTo(QRectF(r.right() - 2 * tail, r.bottom() - 2 * tail, 2 * tail, 2 * tail), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace MessageRowLook

namespace {

// `measure` restyled in `look`, or the text written anew in it.
std::shared_ptr<TextBlock::Measure> restyled(
    std::shared_ptr<TextBlock::Measure> measure, TextBlock::Kind kind, const QString& text, const TextBlock::Look& look)
{
    // When restyle refuses the new look, the text is laid out from scratch in it.
    if (measure && measure->restyle(look))
        return measure;
    return std::make_shared<TextBlock::Measure>(kind, text, look);
}

} // namespace

MessageRow::Measure::Measure(const Message& message, qreal scale)
    : Measure(message, scale, Measure(scale, message.role))
{
}

MessageRow::Measure::Measure(const Message& message, qreal scale, const Measure& old)
    : m_scale(scale)
    , m_role(message.role)
    , m_long(message.text.size() > ParagraphLayout::wholeAtOnce)
    , m_text(restyled(old.m_text, kindOf(message), message.text, textLook(message, scale)))
{
    if (const std::optional<QString> line = ChatRules::failureLine(message)) {
        m_failure = restyled(old.m_failure, TextBlock::Kind::plain, *line, failureLook(scale));
        m_retry = retrySize(scale);
    }
    if (message.role == MessageRole::assistant) {
        // The same chipOrder the row uses, so size i here belongs to the row's citation i.
        for (const Citation& citation : ChatRules::chipOrder(message.citations))
            m_chips.append(QSizeF(CitationChip::unloadedSize(citation.n, scale)));
    }
}

bool MessageRow::shownOnly(const Measure& measure) const
{
    const auto held = [](const std::shared_ptr<TextBlock::Measure>& text, const TextBlock* block) {
        // The measure's own pointer counts one, and the row's block showing this very measure
        // counts one more. Any other owner would see its text change if it were restyled in place.
        return !text || text.use_count() <= (block && &block->measure() == text.get() ? 2 : 1);
    };
    return held(measure.m_text, m_text) && held(measure.m_failure, m_failure);
}

int MessageRow::Measure::heightForWidth(int width) const
{
    return layoutOf(*this, m_chips, width).height;
}

int MessageRow::heightFor(const Message& message, int width, qreal scale)
{
    return Measure(message, scale).heightForWidth(width);
}

MessageRow::Layout MessageRow::layoutOf(const Measure& measure, const QList<QSizeF>& chips, int width)
{
    const qreal s = measure.m_scale;
    const TextBlock::Measure& text = *measure.m_text;
    Layout l;
    if (measure.m_role == MessageRole::assistant) {
        // The column is the width, capped at answerWidth in pixels and never below 1. If
        // answerWidth * s floors to 960 and the width is 700, the column is 700.
        const int column = std::max(1, std::min(width, int(std::floor(answerWidth * s))));
        l.text = QRect(0, 0, column, text.heightForWidth(column));
        l.height = l.text.height();
        if (!chips.isEmpty()) {
            const int top = l.height + qRound(answerSpacing * s);
            const FlowLayout::Arrangement flow = FlowLayout::arrange(chips, chipSpacing * s, column);
            l.chips = QRect(0, top, column, int(std::ceil(flow.size.height())));
            l.chipOrigins = flow.origins;
            // QRect::bottom() is top + height - 1, so adding 1 gives the height the chips reach.
            l.height = l.chips.bottom() + 1;
        }
        return l;
    }

    // The question keeps clear of the leading edge; the bubble is as wide
    // as its text needs, up to that: broken into lines, as its widest line.
    // A text too long to lay out in one turn takes all of it rather than be
    // laid out whole, unbroken and broken, for its widest line.
    const int room = std::max(1, width - qRound(leadingRoom * s));
    const int padX = qRound(bubblePaddingX * s), padY = qRound(bubblePaddingY * s);
    const int most = std::max(1, room - 2 * padX);
    // A short text takes its natural width capped at most, then the width its broken lines
    // actually use, so the bubble hugs its widest line.
    const int textWidth
        = measure.m_long ? most : std::max(1, text.usedWidth(std::max(1, std::min(text.naturalWidth(), most))));
    const int bubbleWidth = textWidth + 2 * padX;
    const int textHeight = text.heightForWidth(textWidth);
    l.bubble = QRect(width - bubbleWidth, 0, bubbleWidth, textHeight + 2 * padY);
    l.text = QRect(l.bubble.left() + padX, padY, textWidth, textHeight);
    l.height = l.bubble.height();
    if (const TextBlock::Measure* failure = measure.m_failure.get()) {
        const QSize button = measure.m_retry;
        const int gap = qRound(failureSpacing * s);
        // The failure text takes its natural width, up to what is left of the room beside the
        // button and the gap.
        const int failureWidth = std::max(1, std::min(failure->naturalWidth(), room - button.width() - gap));
        const int failureHeight = failure->heightForWidth(failureWidth);
        // Both are centred in the taller of the two. A 16-pixel failure beside a 28-pixel button
        // sits 6 pixels down.
        const int line = std::max(failureHeight, button.height());
        const int top = l.height + qRound(questionSpacing * s);
        // Pushed to the trailing edge, centred on one line.
        const int buttonX = width - button.width();
        const int failureX = buttonX - gap - failureWidth;
        l.retry = QRect(QPoint(buttonX, top + (line - button.height()) / 2), button);
        l.failure = QRect(failureX, top + (line - failureHeight) / 2, failureWidth, failureHeight);
        l.height = top + line;
    }
    return l;
}

} // namespace Zozodadi
