/*
 * Lays out and paints the empty-state stack. layout(width) works out the fonts, the wrapped lines
 * and the vertical offsets for one width. Both the geometry queries (heightForWidth, sizeHint) and
 * paintEvent use it, so the height a layout reserves matches what is drawn. Wrapped lines are
 * cached per width in m_lines; a new scale or font clears that cache and asks for new geometry,
 * because either one moves the line breaks. Every size below is in design units, multiplied by
 * m_scale.
 */
#include "Views/Shared/EmptyState.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/WrappedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal symbolSize = 30;
constexpr qreal titleSize = 28;
constexpr qreal spacing = 12;
// Cap on the message's wrapping width: at scale 2 the message wraps at 840 pixels at most.
constexpr qreal messageWidth = 420;

} // namespace

// Offsets are measured from the widget's top: the symbol fills 0 to symbolSize·scale, the title
// lines follow, then the message lines.
struct EmptyState::Layout {
    QFont titleFont, messageFont;
    QStringList title, message;
    qreal titleTop = 0, messageTop = 0, height = 0;
};

EmptyState::EmptyState(
    SymbolIcons& icons, const QString& symbol, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_icons(icons)
    , m_symbol(symbol)
    , m_title(title)
    , m_message(message)
{
    // Expanding across with height-for-width, so a layout hands it the full width and then asks
    // how tall the wrapped text becomes.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    setAccessibleDescription(message);
}

void EmptyState::setScale(qreal scale)
{
    // Non-positive scales are ignored, and an equal scale would change nothing.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    // The cached lines were wrapped at the old font sizes.
    m_lines.clear();
    updateGeometry();
    update();
}

EmptyState::Layout EmptyState::layout(qreal width) const
{
    const qreal s = m_scale;
    Layout l;
    l.titleFont = Theme::title(titleSize * s);
    l.messageFont = font();
    auto found = m_lines.constFind(width);
    if (found == m_lines.constEnd()) {
        // Bounds the cache at 16 widths by dropping all of them at once; the width being asked is
        // then wrapped again.
        if (m_lines.size() >= 16)
            m_lines.clear();
        std::pair<QStringList, QStringList> lines;
        lines.first = WrappedText::balancedLines(m_title, l.titleFont, width);
        // An empty message takes no line, but the spacing above it stays.
        if (!m_message.isEmpty())
            lines.second = WrappedText::balancedLines(m_message, l.messageFont, std::min(width, messageWidth * s));
        found = m_lines.insert(width, std::move(lines));
    }
    l.title = found->first;
    l.message = found->second;
    // With scale 1, two title lines of height h and one message line of height m: titleTop is 42,
    // messageTop is 42 + 2h + 12, and height is messageTop + m.
    l.titleTop = (symbolSize + spacing) * s;
    l.messageTop = l.titleTop + l.title.size() * QFontMetricsF(l.titleFont).height() + spacing * s;
    l.height = l.messageTop + l.message.size() * QFontMetricsF(l.messageFont).height();
    return l;
}

int EmptyState::heightForWidth(int width) const
{
    // Rounded up, so a fractional line height never clips the last line.
    return int(std::ceil(layout(width).height));
}

QSize EmptyState::sizeHint() const
{
    // As wide as the message may grow, or the title when it is wider.
    const qreal titleWidth = QFontMetricsF(Theme::title(titleSize * m_scale)).horizontalAdvance(m_title);
    // At scale 1, a title 500 pixels wide gives a hint 500 wide; any shorter title gives 420.
    const int width = int(std::ceil(std::max(titleWidth, messageWidth * m_scale)));
    return QSize(width, heightForWidth(width));
}

QSize EmptyState::minimumSizeHint() const
{
    // Layouts ask the height for the width they give; this only keeps a
    // window from being made smaller than the stack at its natural width.
    return QSize(int(std::ceil(symbolSize * m_scale)), sizeHint().height());
}

void EmptyState::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The message is set in the widget's font, so its wrapping and height follow it.
    if (event->type() == QEvent::FontChange) {
        m_lines.clear();
        updateGeometry();
    }
}

void EmptyState::paintEvent(QPaintEvent*)
{
    const qreal width = this->width();
    const Layout l = layout(width);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal symbol = symbolSize * m_scale;
    m_icons.paint(painter, QRectF((width - symbol) / 2, 0, symbol, symbol), m_symbol, Theme::accent);

    const auto centred = [&](const QStringList& lines, const QFont& font, qreal top) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        // Placing the first baseline at top + ascent puts the line's top edge at `top`, as
        // layout() assumed.
        qreal baseline = top + metrics.ascent();
        for (const QString& line : lines) {
            painter.drawText(QPointF((width - metrics.horizontalAdvance(line)) / 2, baseline), line);
            baseline += metrics.height();
        }
    };
    painter.setPen(palette().color(QPalette::WindowText));
    centred(l.title, l.titleFont, l.titleTop);
    painter.setPen(Theme::inkDim);
    centred(l.message, l.messageFont, l.messageTop);
}

} // namespace Zozodadi
